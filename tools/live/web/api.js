// The studio's server: every number the page draws for a curve and every edit's verdict come
// from it (the player's own evaluation and the project compiler).

async function call(method, path, body) {
  const response = await fetch(path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const data = await response.json().catch(() => ({}));
  return { ok: response.ok, status: response.status, data };
}

export const getProject = () => call('GET', '/api/project');
export const getMusic = () => call('GET', '/api/music');
export const edit = (base, source) => call('POST', '/api/edit', { base, source });
export const undo = () => call('POST', '/api/undo', {});
export const redo = () => call('POST', '/api/redo', {});
export const curve = (track, clip, param) => call('POST', '/api/curve', { track, clip, param });
export const transport = (action, extra = {}) => call('POST', '/api/transport', { action, ...extra });
export const setTempo = (tempo) => call('POST', '/api/settings', { tempo });

// The player's connection and playhead, 25 times a second.
export function watchStatus(onStatus) {
  const events = new EventSource('/api/events');
  events.onmessage = (event) => onStatus(JSON.parse(event.data));
  events.onerror = () => onStatus(null);
  return events;
}
