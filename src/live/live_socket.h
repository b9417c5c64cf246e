// The live link's connection on the loopback interface: connecting, listening, sending whole
// messages and collecting the bytes that arrive until they make messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "live/live_messages.h"

namespace glozmu::live {

// A connected socket to 127.0.0.1:port, or -1. Sends give up after a few seconds: an editor that
// stops reading counts as lost.
int ConnectLoopback(uint16_t port);

// A socket listening on 127.0.0.1 only (port 0: any free port), or -1.
int ListenLoopback(uint16_t port);
uint16_t LocalPort(int socket);

// All of the bytes, or false (the peer is gone). Never raises SIGPIPE.
bool SendAll(int socket, std::string_view bytes);

// Bytes received and not yet taken as messages.
struct Inbox {
  std::vector<uint8_t> bytes;
  size_t start = 0;  // the first byte not yet taken
};

// Receives what is there (the socket must be readable); false when the peer closed or failed.
bool ReceiveSome(int socket, Inbox& inbox);

// The next whole message in the inbox, if there is one.
ReadResult NextMessage(Inbox& inbox, Message& message);

}  // namespace glozmu::live
