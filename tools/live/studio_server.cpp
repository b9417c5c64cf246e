/*
 * Runs one HTTP server on a background thread and hands its requests to the socket-free handler.
 * Starting binds the port, opens the studio with the port really bound, and only then launches the
 * thread; stopping raises a flag that the event streams poll, then joins the thread before the
 * server is destroyed. The editor's lock is held just while studio state is read or changed, not
 * while a client is being written to.
 */
#include "studio_server.h"

#include <httplib.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "live_editor.h"
#include "studio_requests.h"

namespace glozmu::live {
namespace {

using namespace std::chrono_literals;

struct StudioServerState {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> stopping{false};
};
StudioServerState gServer;

// Of a header sent twice, emplace keeps the first one met.
StudioRequest FromHttp(const httplib::Request& in) {
  StudioRequest request{in.method, in.path, {}, in.body};
  for (const auto& [name, value] : in.headers) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    request.headers.emplace(lower, value);
  }
  return request;
}

void Answer(const httplib::Request& in, httplib::Response& out) {
  StudioResponse response;
  {
    const std::lock_guard lock(EditorLock());
    response = HandleStudioRequest(FromHttp(in));
  }
  out.status = response.status;
  out.set_header("Cache-Control", "no-store");
  out.set_content(response.body, response.type.c_str());
}

// Server-sent events: the status 25 times a second, the rate the player reports its playhead.
void Events(const httplib::Request& in, httplib::Response& out) {
  bool allowed;
  {
    const std::lock_guard lock(EditorLock());
    allowed = StudioHostAllowed(FromHttp(in));
  }
  if (!allowed) {
    out.status = 403;
    return;
  }
  out.set_header("Cache-Control", "no-store");
  // The library calls this again for each chunk, after Events has returned, so it captures
  // nothing; returning false ends the stream.
  out.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
    if (gServer.stopping) return false;
    std::string status;
    {
      const std::lock_guard lock(EditorLock());
      status = StudioStatusJson();
    }
    const std::string event = "data: " + status + "\n\n";
    if (!sink.write(event.data(), event.size())) return false;
    std::this_thread::sleep_for(40ms);
    return true;
  });
}

}  // namespace

bool StartStudioServer(uint16_t port, const std::string& projectPath, const std::string& musicPath,
                       const std::string& executable, std::string& why) {
  gServer.server = std::make_unique<httplib::Server>();
  httplib::Server& server = *gServer.server;
  server.set_payload_max_length(kMaxStudioBody);
  // Routes are tried in the order they are added, so this one must precede the catch-all.
  server.Get("/api/events", Events);
  server.Get(".*", Answer);
  server.Post(".*", Answer);
  // Both ways of binding end as one number: the port in use, or -1.
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    why = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  const std::string page = FindStudioPage(executable);
  {
    const std::lock_guard lock(EditorLock());
    if (!OpenStudio(projectPath, musicPath, page, uint16_t(bound), why)) return false;
  }
  std::printf("studio: http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  if (page.empty())
    std::fprintf(stderr, "glozmu-live: the studio's page is not installed; only its API answers\n");
  // The server's threads never take SIGINT or SIGTERM: the editor's loop must see them to end.
  sigset_t stop, previous;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // A new thread inherits its creator's signal mask, so the signals are blocked before it starts
  // and unblocked here afterwards.
  pthread_sigmask(SIG_BLOCK, &stop, &previous);
  gServer.thread = std::thread([] { gServer.server->listen_after_bind(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

void StopStudioServer() {
  if (!gServer.server) return;
  // The flag goes first: a stream sees it at its next chunk, about 40 ms later, and frees its
  // worker for the join.
  gServer.stopping = true;
  gServer.server->stop();
  // After a failed start there is a server but no thread to join.
  if (gServer.thread.joinable()) gServer.thread.join();
  gServer.server.reset();
}

}  // namespace glozmu::live
