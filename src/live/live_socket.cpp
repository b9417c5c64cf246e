/*
 * Opens TCP sockets on the loopback interface and turns the byte stream they carry into messages.
 * The caller owns each descriptor returned and closes it. Incoming data passes through an Inbox:
 * ReceiveSome appends a chunk, then NextMessage is called until it stops returning kMessage, since
 * one chunk can hold several messages or only part of one.
 */
#include "live/live_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace glozmu::live {
namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

constexpr size_t kReceiveChunk = 64 * 1024;

}  // namespace

int ConnectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = Loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int on = 1;
  // Without this, Nagle's algorithm could hold a small message back until earlier data is
  // acknowledged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const timeval sendLimit{3, 0};
  // A send blocked for 3 seconds then fails with EAGAIN, which SendAll reports as false.
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  return fd;
}

int ListenLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = Loopback(port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

uint16_t LocalPort(int socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// One send may accept only part of the bytes, so the rest is offered again. False can come after
// part of a message has gone out.
bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(size_t(sent));
  }
  return true;
}

bool ReceiveSome(int socket, Inbox& inbox) {
  // Taken bytes are dropped before the inbox grows, so it holds at most one message and a chunk.
  if (inbox.start > 0) {
    inbox.bytes.erase(inbox.bytes.begin(), inbox.bytes.begin() + std::ptrdiff_t(inbox.start));
    inbox.start = 0;
  }
  const size_t old = inbox.bytes.size();
  inbox.bytes.resize(old + kReceiveChunk);
  ssize_t got;
  do {
    got = recv(socket, inbox.bytes.data() + old, kReceiveChunk, 0);
  } while (got < 0 && errno == EINTR);
  // Trims the unused tail: with 10 bytes left over and 100 received, the size goes 10, 65546, 110.
  inbox.bytes.resize(old + size_t(got > 0 ? got : 0));
  return got > 0;
}

ReadResult NextMessage(Inbox& inbox, Message& message) {
  size_t used = 0;
  const ReadResult result = ReadMessage(std::span(inbox.bytes).subspan(inbox.start), message, used);
  inbox.start += used;
  return result;
}

}  // namespace glozmu::live
