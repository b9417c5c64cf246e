// The studio page: the show's layers and tracks on a time ruler over the soundtrack, the running
// player's playhead, and the selected parameter's curve. The page keeps no numbers of its own:
// the project and the curve values come from the server, and every edit is the whole source sent
// back for the project compiler to check.
import * as api from './api.js';

const FPS = 60;
const RULER = 34, LOOP_STRIP = 10, WAVE = 56, BANDS = 40, ROW = 20;
const TOP = RULER + WAVE + BANDS;

const state = {
  project: null,     // what /api/project answered
  music: null,
  status: null,      // the player's connection and playhead
  statusAt: 0,       // performance.now() when it came
  view: { pxPerSecond: 40, left: 0, rowTop: 0 },  // rowTop: pixels of rows scrolled away
  selected: { track: -1, clip: -1, param: -1, key: -1 },
  curve: null,       // /api/curve for the selected parameter
  drag: null,
  error: '',
};

const $ = (id) => document.getElementById(id);
const timeline = $('timeline'), curveCanvas = $('curve');

// ---- time and coordinates -------------------------------------------------------------------

const xOfSeconds = (s) => (s - state.view.left) * state.view.pxPerSecond;
const secondsOfX = (x) => state.view.left + x / state.view.pxPerSecond;
const beatSeconds = () => (state.project && state.project.tempo > 0 ? 60 / state.project.tempo : 0);

// Snaps to frames, and to beats when a tempo is set and the beat is near (8 pixels).
function snapFrame(seconds, pxPerSecond) {
  let s = Math.max(0, seconds);
  const beat = beatSeconds();
  if (beat > 0) {
    const onBeat = Math.round(s / beat) * beat;
    if (Math.abs(onBeat - s) * pxPerSecond < 8) s = onBeat;
  }
  return Math.round(s * FPS);
}

function timeText(seconds) {
  if (seconds < 0) return '–';
  let text = `${seconds.toFixed(2)} s · frame ${Math.round(seconds * FPS)}`;
  const beat = beatSeconds();
  if (beat > 0) {
    const beats = seconds / beat;
    text += ` · bar ${Math.floor(beats / 4) + 1}.${Math.floor(beats % 4) + 1}`;
  }
  return text;
}

function playhead() {
  const st = state.status;
  if (!st || st.position < 0) return -1;
  if (!st.connected || st.paused) return st.position;
  // Between two reports the music goes on: draw where it is now, not where it was.
  return st.position + Math.min(0.2, (performance.now() - state.statusAt) / 1000);
}

// ---- loading --------------------------------------------------------------------------------

async function loadProject() {
  const { data } = await api.getProject();
  state.project = data;
  $('file').textContent = `${data.file}`;
  $('undo').disabled = !data.undo;
  $('redo').disabled = !data.redo;
  if (document.activeElement !== $('tempo')) $('tempo').value = data.tempo;
  showError(data.error ? `${data.file} does not build: ${data.error}` : '');
  await loadCurve();
  draw();
}

async function loadCurve() {
  const { track, clip, param } = state.selected;
  const p = state.project.source?.tracks?.[track]?.clips?.[clip]?.params?.[param];
  let curve = null;
  if (p && !(p.text && p.kind === undefined) && state.project.tracks[track]) {
    const { ok, data } = await api.curve(track, clip, param);
    // A newer choice made meanwhile wins; the old curve stays drawn until the new one is here.
    const now = state.selected;
    if (now.track !== track || now.clip !== clip || now.param !== param) return;
    if (ok) curve = data;
  }
  state.curve = curve;
  showClips();
  drawCurve();
}

function showError(text) {
  state.error = text;
  $('error').hidden = !text;
  $('error').textContent = text;
}

// ---- edits ----------------------------------------------------------------------------------

// Applies `change` to a copy of the source and sends it; the server's project replaces the
// page's either way, so a refused edit leaves nothing behind but its message.
async function commit(change) {
  const source = structuredClone(state.project.source);
  change(source);
  const { ok, status, data } = await api.edit(state.project.revision, source);
  await loadProject();
  if (!ok) showError(status === 422 ? `Not saved: ${data.error}` : data.error || `Not saved (${status})`);
}

async function step(direction) {
  const { ok, data } = await (direction < 0 ? api.undo() : api.redo());
  await loadProject();
  if (!ok) showError(data.error);
}

const sourceParam = (source) => {
  const { track, clip, param } = state.selected;
  return source.tracks[track].clips[clip].params[param];
};

// ---- the timeline ---------------------------------------------------------------------------

// The layers in use, and one above them to move a track to; empty layers between take no room.
function layers() {
  const used = [...new Set(state.project.tracks.map((t) => t.layer))].sort((a, b) => a - b);
  used.push(used.length ? used[used.length - 1] + 1 : 0);
  return used;
}
const rowY = (layer) => TOP + layers().indexOf(layer) * ROW - state.view.rowTop;
const rowsHeight = () => timeline.clientHeight - TOP;
const scrollRows = (by) => {
  const most = Math.max(0, layers().length * ROW - rowsHeight());
  state.view.rowTop = Math.max(0, Math.min(most, state.view.rowTop + by));
};

function trackBox(i) {
  const t = state.project.tracks[i];
  const x = xOfSeconds(t.start / FPS), w = Math.max(3, ((t.length + 1) / FPS) * state.view.pxPerSecond);
  return { x, y: rowY(t.layer) + 2, w, h: ROW - 4 };
}

function trackLabel(i) {
  const t = state.project.source?.tracks?.[i];
  if (!t) return '';
  const clips = (t.clips || []).map((c) => `${c.family} ${c.command}${c.params?.find((p) => p.text) ? ' ' + c.params.find((p) => p.text).text : ''}`);
  return (t.name ? t.name + ': ' : '') + clips.join(', ');
}

function resize(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const w = canvas.clientWidth, h = canvas.clientHeight;
  if (canvas.width !== Math.round(w * ratio) || canvas.height !== Math.round(h * ratio)) {
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(h * ratio);
  }
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  return { g, w, h };
}

function drawRuler(g, w) {
  g.fillStyle = '#1e2128';
  g.fillRect(0, 0, w, RULER);
  g.fillStyle = '#262a33';
  g.fillRect(0, RULER - LOOP_STRIP, w, LOOP_STRIP);
  const st = state.status;
  if (st && st.looping) {
    g.fillStyle = 'rgba(240,180,41,.5)';
    g.fillRect(xOfSeconds(st.loopFrom), RULER - LOOP_STRIP, (st.loopTo - st.loopFrom) * state.view.pxPerSecond, LOOP_STRIP);
  }
  const steps = [1 / FPS, 0.1, 0.5, 1, 2, 5, 10, 30, 60];
  const tick = steps.find((s) => s * state.view.pxPerSecond >= 60) || 60;
  g.strokeStyle = '#555b68';
  g.fillStyle = '#aab';
  g.font = '10px system-ui';
  for (let s = Math.floor(state.view.left / tick) * tick; xOfSeconds(s) < w; s += tick) {
    const x = Math.round(xOfSeconds(s)) + 0.5;
    g.beginPath(); g.moveTo(x, 12); g.lineTo(x, RULER - LOOP_STRIP); g.stroke();
    g.fillText(tick < 0.1 ? `${Math.round(s * FPS)}f` : `${+s.toFixed(2)}s`, x + 2, 10);
  }
  const beat = beatSeconds();
  if (beat > 0 && beat * 4 * state.view.pxPerSecond > 12) {
    g.strokeStyle = '#6a5a2a';
    for (let b = Math.floor(state.view.left / (4 * beat)); xOfSeconds(b * 4 * beat) < w; ++b) {
      const x = Math.round(xOfSeconds(b * 4 * beat)) + 0.5;
      g.beginPath(); g.moveTo(x, 16); g.lineTo(x, TOP + layers().length * ROW); g.stroke();
    }
  }
}

function drawMusic(g, w) {
  const m = state.music;
  g.fillStyle = '#181a20';
  g.fillRect(0, RULER, w, WAVE + BANDS);
  if (!m || !m.loaded) {
    g.fillStyle = '#667';
    g.fillText('no soundtrack (glozmu-live --music FILE.mp3)', 8, RULER + 20);
    return;
  }
  const mid = RULER + WAVE / 2;
  g.fillStyle = '#4f8fd6';
  for (let x = 0; x < w; ++x) {
    const a = Math.floor(secondsOfX(x) * m.wavePerSecond), b = Math.max(a + 1, Math.floor(secondsOfX(x + 1) * m.wavePerSecond));
    if (a < 0 || a >= m.low.length) continue;
    let lo = 0, hi = 0;
    for (let i = a; i < Math.min(b, m.low.length); ++i) { lo = Math.min(lo, m.low[i]); hi = Math.max(hi, m.high[i]); }
    g.fillRect(x, mid - (hi / 127) * (WAVE / 2), 1, Math.max(1, ((hi - lo) / 127) * (WAVE / 2)));
  }
  const columns = m.bands.length / m.bandCount, h = BANDS / m.bandCount;
  for (let x = 0; x < w; x += 2) {
    const c = Math.floor(secondsOfX(x) * m.bandColumnsPerSecond);
    if (c < 0 || c >= columns) continue;
    for (let b = 0; b < m.bandCount; ++b) {
      const v = m.bands[c * m.bandCount + b];
      g.fillStyle = `rgb(${v},${Math.round(v * 0.6)},${Math.round(80 + v * 0.3)})`;
      g.fillRect(x, RULER + WAVE + BANDS - (b + 1) * h, 2, Math.ceil(h));
    }
  }
}

function drawTracks(g, w, h) {
  g.save();
  g.beginPath(); g.rect(0, TOP, w, h - TOP); g.clip();
  const rows = layers();
  rows.forEach((layer, r) => {
    const y = TOP + r * ROW - state.view.rowTop;
    g.fillStyle = r % 2 ? '#1a1c22' : '#1d2027';
    g.fillRect(0, y, w, ROW);
  });
  state.project.tracks.forEach((t, i) => {
    const b = trackBox(i);
    if (b.x > w || b.x + b.w < 0) return;
    g.fillStyle = i === state.selected.track ? '#b7862a' : t.enabled ? '#3b5c8c' : '#444';
    g.fillRect(b.x, b.y, b.w, b.h);
    g.save();
    g.beginPath(); g.rect(b.x, b.y, b.w, b.h); g.clip();
    g.fillStyle = '#fff';
    g.fillText(trackLabel(i), Math.max(b.x, 30) + 4, b.y + 12);  // clear of the layer's number
    g.restore();
  });
  // The layer's number stays readable over the tracks.
  rows.forEach((layer, r) => {
    const y = TOP + r * ROW - state.view.rowTop;
    g.fillStyle = 'rgba(21,23,28,.85)';
    g.fillRect(0, y + 2, 30, ROW - 4);
    g.fillStyle = '#8a90a0';
    g.fillText(String(layer), 4, y + 14);
  });
  g.restore();
}

function draw() {
  if (!state.project) return;
  // As tall as its rows, up to 60 % of the window; the rows scroll beyond that.
  const height = `${Math.min(TOP + layers().length * ROW, Math.max(TOP + 4 * ROW, Math.round(window.innerHeight * 0.6)))}px`;
  if (timeline.style.height !== height) timeline.style.height = height;
  const { g, w, h } = resize(timeline);
  g.clearRect(0, 0, w, h);
  g.font = '11px system-ui';
  drawRuler(g, w);
  drawMusic(g, w);
  drawTracks(g, w, h);
  const p = playhead();
  if (p >= 0) {
    const x = Math.round(xOfSeconds(p)) + 0.5;
    g.strokeStyle = '#ff5a4f';
    g.beginPath(); g.moveTo(x, 0); g.lineTo(x, h); g.stroke();
  }
  $('position').textContent = timeText(p);
}

// ---- the curve ------------------------------------------------------------------------------

// The curve's frame axis is the track's time on the show's frames; a key's local frame maps
// back through the track's offset and speed.
function curveGeometry() {
  const t = state.project.tracks[state.selected.track];
  const { w, h } = { w: curveCanvas.clientWidth, h: curveCanvas.clientHeight };
  const c = state.curve;
  const values = c.values.concat(c.keys.map((k) => k[1]));
  let lo = Math.min(...values), hi = Math.max(...values);
  if (!(hi > lo)) { lo -= 1; hi += 1; }
  const pad = (hi - lo) * 0.1;
  lo -= pad; hi += pad;
  const frames = Math.max(1, t.length);
  return {
    t, w, h, lo, hi,
    x: (frame) => 8 + ((frame - t.start) / frames) * (w - 16),
    frameOf: (x) => t.start + ((x - 8) / (w - 16)) * frames,
    y: (v) => h - 8 - ((v - lo) / (hi - lo)) * (h - 16),
    valueOf: (y) => lo + ((h - 8 - y) / (h - 16)) * (hi - lo),
    keyFrame: (local) => t.start + (local - t.offset) / (t.speed || 1),
  };
}

function drawCurve() {
  const { g, w, h } = resize(curveCanvas);
  g.clearRect(0, 0, w, h);
  const c = state.curve;
  if (!c) return;
  const k = state.drag && state.drag.geometry ? state.drag.geometry : curveGeometry();
  g.strokeStyle = '#2e323b';
  g.beginPath(); g.moveTo(0, k.y(0)); g.lineTo(w, k.y(0)); g.stroke();
  g.strokeStyle = '#f0b429';
  g.lineWidth = 1.5;
  g.beginPath();
  c.values.forEach((v, i) => {
    const x = k.x(c.from + i * c.step);
    i ? g.lineTo(x, k.y(v)) : g.moveTo(x, k.y(v));
  });
  g.stroke();
  g.lineWidth = 1;
  c.keys.forEach(([local, value], i) => {
    g.fillStyle = i === state.selected.key ? '#fff' : '#ff9f43';
    g.fillRect(k.x(k.keyFrame(local)) - 4, k.y(value) - 4, 8, 8);
  });
  const p = playhead();
  if (p >= 0) {
    g.strokeStyle = '#ff5a4f';
    g.beginPath(); g.moveTo(k.x(p * FPS), 0); g.lineTo(k.x(p * FPS), h); g.stroke();
  }
  g.fillStyle = '#8a90a0';
  g.fillText(`${k.hi.toPrecision(4)}`, 4, 12);
  g.fillText(`${k.lo.toPrecision(4)}`, 4, h - 4);
}

function keyAt(x, y) {
  if (!state.curve) return -1;
  const k = curveGeometry();
  return state.curve.keys.findIndex(([local, value]) => Math.abs(k.x(k.keyFrame(local)) - x) <= 6 && Math.abs(k.y(value) - y) <= 6);
}

// A key's position in the source: its local frame over the track's length + 1 frames.
function keyPosition(showFrame) {
  const t = state.project.tracks[state.selected.track];
  const local = Math.max(0, Math.round((showFrame - t.start) * (t.speed || 1) + t.offset));
  return Math.min(1, local / (t.length + 1));
}

function sortKeys(param, moved) {
  const order = param.keys.map((key, i) => ({ key, i })).sort((a, b) => a.key[0] - b.key[0]);
  param.keys = order.map((o) => o.key);
  return order.findIndex((o) => o.i === moved);
}

// ---- the clips list -------------------------------------------------------------------------

const KINDS = ['constant', 'linear', 'spline', 'sine', 'spectrum'];
const kindName = (kind) => (typeof kind === 'string' ? kind : { 0: 'constant', 1: 'linear', 2: 'spline', 3: 'sine', 100: 'spectrum' }[kind ?? 0] ?? String(kind));

function showClips() {
  const box = $('clips');
  const i = state.selected.track;
  const t = state.project?.source?.tracks?.[i];
  if (!t) {
    box.innerHTML = '<p class="hint">Select a track on the timeline to see its clips and parameters.</p>';
    showFields(null);
    return;
  }
  box.replaceChildren();
  const head = document.createElement('p');
  const built = state.project.tracks[i];
  head.textContent = `track ${i}${t.name ? ' “' + t.name + '”' : ''}: layer ${built.layer}, frames ${built.start}–${built.start + built.length}`;
  box.append(head);
  (t.clips || []).forEach((clip, c) => {
    const h = document.createElement('h3');
    h.textContent = `${clip.family} ${clip.command}`;
    box.append(h);
    (clip.params || []).forEach((p, n) => {
      const row = document.createElement('div');
      row.className = 'param' + (state.selected.clip === c && state.selected.param === n ? ' selected' : '');
      row.dataset.clip = c;
      row.dataset.param = n;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = `${p.name} ${p.text ? '“' + p.text + '”' : ''}`;
      row.append(name);
      if (!p.text) {
        const kind = document.createElement('select');
        for (const k of KINDS) kind.add(new Option(k, k, false, kindName(p.kind) === k));
        kind.onchange = () => commit((s) => { s.tracks[i].clips[c].params[n].kind = kind.value; });
        row.append(kind);
      }
      row.onclick = (event) => {
        if (event.target.tagName === 'SELECT') return;
        state.selected = { track: i, clip: c, param: n, key: -1 };
        loadCurve();
      };
      box.append(row);
    });
  });
  const chosen = box.querySelector('.param.selected');
  if (chosen) box.scrollTop = chosen.offsetTop - box.clientHeight / 2;  // the list alone scrolls
  const p = state.selected.param >= 0 ? t.clips?.[state.selected.clip]?.params?.[state.selected.param] : null;
  showFields(p);
}

// The numbers of the chosen parameter that its kind reads, each saved when changed (the source's
// own units: seconds aside, phase in degrees; a spectrum band's frequency and width are fractions
// of the spectrum).
const FIELDS = {
  constant: ['value'],
  linear: [],
  spline: [],
  sine: ['frequency', 'amplitude', 'bias', 'phase'],
  spectrum: ['frequency', 'amplitude', 'bias', 'phase'],
};

function showFields(p) {
  const head = $('curvehead');
  head.replaceChildren();
  if (!p) return;
  const kind = kindName(p.kind);
  const title = document.createElement('span');
  title.textContent = p.text && p.kind === undefined ? `${p.name}: “${p.text}”` : `${p.name}: ${kind}`;
  head.append(title);
  if (p.text && p.kind === undefined) return;
  for (const field of [...(FIELDS[kind] || []), 'minimum', 'maximum']) {
    const label = document.createElement('label');
    label.textContent = kind === 'spectrum' && field === 'phase' ? 'width ' : `${field} `;
    const input = document.createElement('input');
    input.type = 'number';
    input.step = 'any';
    input.dataset.field = field;
    input.value = p[field] ?? (field === 'minimum' ? -1e30 : field === 'maximum' ? 1e30 : 0);
    input.onchange = () => {
      const { track, clip, param } = state.selected;
      if (input.value === '' || !Number.isFinite(Number(input.value))) return;
      commit((s) => { s.tracks[track].clips[clip].params[param][field] = Number(input.value); });
    };
    label.append(input);
    head.append(label);
  }
  if (kind === 'linear' || kind === 'spline') {
    const hint = document.createElement('span');
    hint.className = 'hint';
    hint.textContent = 'drag keys in time and value, double-click to add one, Delete removes the selected key';
    head.append(hint);
  }
}

// ---- the mouse and the keyboard -------------------------------------------------------------

function pointer(event, canvas) {
  const r = canvas.getBoundingClientRect();
  return { x: event.clientX - r.left, y: event.clientY - r.top };
}

function trackAt(x, y) {
  for (let i = state.project.tracks.length - 1; i >= 0; --i) {
    const b = trackBox(i);
    if (x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h) return i;
  }
  return -1;
}

timeline.addEventListener('mousedown', (event) => {
  if (!state.project) return;
  const { x, y } = pointer(event, timeline);
  if (y < RULER - LOOP_STRIP) {
    state.drag = { kind: 'seek' };
    api.transport('seek', { seconds: Math.max(0, secondsOfX(x)) });
  } else if (y < RULER) {
    state.drag = { kind: 'loop', from: Math.max(0, secondsOfX(x)), to: Math.max(0, secondsOfX(x)) };
  } else if (y >= TOP) {
    const i = trackAt(x, y);
    if (i !== state.selected.track) {
      state.selected = { track: i, clip: -1, param: -1, key: -1 };
      loadCurve();
    }
    if (i >= 0) {
      const b = trackBox(i);
      state.drag = { kind: x > b.x + b.w - 6 ? 'resize' : 'move', track: i, x0: x, y0: y, start: state.project.tracks[i].start, length: state.project.tracks[i].length, moved: false };
    }
  }
  draw();
});

window.addEventListener('mousemove', (event) => {
  const d = state.drag;
  if (!d || !state.project) return;
  const { x, y } = pointer(event, d.curve ? curveCanvas : timeline);
  if (d.kind === 'seek') {
    api.transport('seek', { seconds: Math.max(0, secondsOfX(x)) });
  } else if (d.kind === 'loop') {
    d.to = Math.max(0, secondsOfX(x));
    state.status = { ...(state.status || {}), looping: true, loopFrom: Math.min(d.from, d.to), loopTo: Math.max(d.from, d.to) };
  } else if (d.kind === 'move' || d.kind === 'resize') {
    const t = state.project.tracks[d.track];
    const shift = (x - d.x0) / state.view.pxPerSecond;
    if (Math.abs(x - d.x0) + Math.abs(y - d.y0) > 3) d.moved = true;
    if (d.kind === 'move') {
      t.start = snapFrame(d.start / FPS + shift, state.view.pxPerSecond);
      const rows = layers();
      const row = Math.max(0, Math.min(rows.length - 1, Math.floor((y - TOP + state.view.rowTop) / ROW)));
      d.layer = rows[row];
      t.layer = d.layer;
    } else {
      t.length = Math.max(0, snapFrame((d.start + d.length + 1) / FPS + shift, state.view.pxPerSecond) - d.start - 1);
    }
  } else if (d.kind === 'key') {
    const k = d.geometry;
    d.frame = Math.round(Math.max(k.t.start, Math.min(k.t.start + k.t.length, snapFrame(k.frameOf(x) / FPS, (k.w - 16) / Math.max(1, k.t.length) * FPS))));
    d.value = k.valueOf(y);
    state.curve.keys[d.index] = [Math.round((d.frame - k.t.start) * (k.t.speed || 1) + k.t.offset), d.value];
    d.moved = true;
    drawCurve();
  }
  draw();
});

window.addEventListener('mouseup', async () => {
  const d = state.drag;
  state.drag = null;
  if (!d || !state.project) return;
  if (d.kind === 'loop') {
    const from = Math.min(d.from, d.to), to = Math.max(d.from, d.to);
    if ((to - from) * state.view.pxPerSecond < 4) await api.transport('unloop');
    else await api.transport('loop', { from, to });
  } else if ((d.kind === 'move' || d.kind === 'resize') && d.moved) {
    const t = state.project.tracks[d.track];
    await commit((s) => {
      const track = s.tracks[d.track];
      track.start = t.start / FPS;
      track.length = t.length / FPS;
      track.layer = t.layer;
    });
  } else if (d.kind === 'key' && d.moved) {
    await commit((s) => {
      const p = sourceParam(s);
      p.keys[d.index] = [keyPosition(d.frame), d.value];
      state.selected.key = sortKeys(p, d.index);
    });
  }
});

curveCanvas.addEventListener('mousedown', (event) => {
  const { x, y } = pointer(event, curveCanvas);
  const i = keyAt(x, y);
  state.selected.key = i;
  // The axes stay as they were when the drag began: the key must not move the scale under it.
  if (i >= 0) state.drag = { kind: 'key', curve: true, index: i, moved: false, geometry: curveGeometry() };
  drawCurve();
});

curveCanvas.addEventListener('dblclick', (event) => {
  if (!state.curve) return;
  const { x, y } = pointer(event, curveCanvas);
  const k = curveGeometry();
  const frame = Math.round(Math.max(k.t.start, Math.min(k.t.start + k.t.length, k.frameOf(x))));
  commit((s) => {
    const p = sourceParam(s);
    p.keys = p.keys || [];
    p.keys.push([keyPosition(frame), k.valueOf(y)]);
    state.selected.key = sortKeys(p, p.keys.length - 1);
    if (kindName(p.kind) === 'constant') p.kind = 'spline';
  });
});

// The wheel zooms over the ruler and the music (and with Ctrl anywhere), scrolls the rows over the
// tracks when they overflow; Shift+wheel scrolls in time.
timeline.addEventListener('wheel', (event) => {
  event.preventDefault();
  const { x, y } = pointer(event, timeline);
  const overflow = layers().length * ROW > rowsHeight();
  if (y >= TOP && overflow && !event.ctrlKey && !event.shiftKey && Math.abs(event.deltaY) > Math.abs(event.deltaX)) {
    scrollRows(event.deltaY);
  } else if (event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
    const delta = event.shiftKey ? event.deltaY || event.deltaX : event.deltaX;
    state.view.left = Math.max(0, state.view.left + delta / state.view.pxPerSecond);
  } else {
    const at = secondsOfX(x);
    state.view.pxPerSecond = Math.min(4000, Math.max(2, state.view.pxPerSecond * Math.exp(-event.deltaY / 500)));
    state.view.left = Math.max(0, at - x / state.view.pxPerSecond);
  }
  draw();
}, { passive: false });

window.addEventListener('keydown', (event) => {
  if (event.target.tagName === 'INPUT' || event.target.tagName === 'SELECT') return;
  if (event.code === 'Space') {
    event.preventDefault();
    togglePlay();
  } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'z') {
    event.preventDefault();
    step(event.shiftKey ? 1 : -1);
  } else if ((event.key === 'Delete' || event.key === 'Backspace') && state.selected.key >= 0 && state.curve) {
    const index = state.selected.key;
    state.selected.key = -1;
    commit((s) => { sourceParam(s).keys.splice(index, 1); });
  }
});

function togglePlay() {
  api.transport(state.status && state.status.paused ? 'play' : 'pause');
}

$('play').onclick = togglePlay;
$('undo').onclick = () => step(-1);
$('redo').onclick = () => step(1);
$('tempo').onchange = async () => {
  const { ok, data } = await api.setTempo(Number($('tempo').value));
  if (!ok) showError(data.error);
  await loadProject();
};

// ---- the player's status --------------------------------------------------------------------

api.watchStatus((status) => {
  const connected = !!(status && status.connected);
  $('status').textContent = status ? (connected ? 'player connected' : 'no player') : 'studio server gone';
  $('status').className = connected ? 'on' : 'off';
  if (!status) return;
  if (!state.drag || state.drag.kind !== 'loop') {
    state.status = status;
    state.statusAt = performance.now();
  }
  // A hand edit of the file (or another page's edit) shows here.
  if (state.project && status.revision !== state.project.revision && !state.drag) loadProject();
});

function frame() {
  draw();
  if (state.curve && !state.drag) drawCurve();
  requestAnimationFrame(frame);
}

window.addEventListener('resize', draw);

// Hooks for the page's browser test: where things are on the screen.
window.studio = {
  state,
  rulerPoint: (seconds) => ({ x: xOfSeconds(seconds), y: 8 }),
  loopPoint: (seconds) => ({ x: xOfSeconds(seconds), y: RULER - LOOP_STRIP / 2 }),
  trackPoint: (i) => { const b = trackBox(i); return { x: b.x + Math.min(10, b.w / 2), y: b.y + b.h / 2 }; },
  keyPoint: (i) => { const k = curveGeometry(); const [local, value] = state.curve.keys[i]; return { x: k.x(k.keyFrame(local)), y: k.y(value) }; },
  curveY: (value) => curveGeometry().y(value),
  select: async (track, clip, param) => {
    state.selected = { track, clip, param, key: -1 };
    const y = rowY(state.project.tracks[track].layer);
    if (y < TOP || y + ROW > timeline.clientHeight) scrollRows(y - TOP - rowsHeight() / 2);
    await loadCurve();
  },
};

(async () => {
  const music = await api.getMusic();
  state.music = music.data;
  await loadProject();
  requestAnimationFrame(frame);
})();
