/*
 * Encodes and parses a stream of length-prefixed messages and chooses the port number. A message
 * is a little-endian 32-bit length, a type byte and a body. ReadMessage takes the bytes gathered
 * so far and reports one message with the size to drop before the next call, while the encoders
 * build the same layout through Frame.
 */
#include "live/live_messages.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace glozmu::live {
namespace {

// The length field counts the type byte and body but not itself: a position has length 5 and takes
// 9 bytes.
constexpr size_t kLengthBytes = 4;

// Assembled byte by byte, so neither host byte order nor alignment matters.
uint32_t ReadU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void AppendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += char(value >> (8 * i) & 0xFF);
}

std::string Frame(MessageType type, std::string_view body) {
  std::string out;
  AppendU32(out, uint32_t(1 + body.size()));
  out += char(type);
  out += body;
  return out;
}

// Whether a message of this type may be `length` bytes long (type byte included).
bool LengthFits(uint8_t type, uint32_t length) {
  // Type byte plus body: hello is 1 + 4 + 4, position 1 + 4, playhead 1 + 4 + 1. A project may be
  // empty; testing length >= 1 first keeps length - 1 from wrapping.
  switch (type) {
    case kHello:
      return length == 9;
    case kPosition:
      return length == 5;
    case kPlayhead:
      return length == 6;
    case kProject:
      return length >= 1 && length - 1 <= kMaxProjectBytes;
    default:
      return false;
  }
}

}  // namespace

// used stays 0 unless a whole message is returned. kNeedMore leaves message untouched, but
// kMalformed may leave it partly filled.
ReadResult ReadMessage(std::span<const uint8_t> bytes, Message& message, size_t& used) {
  used = 0;
  if (bytes.size() < kLengthBytes + 1) return ReadResult::kNeedMore;
  const uint32_t length = ReadU32(bytes.data());
  const uint8_t type = bytes[kLengthBytes];
  // Checked before waiting for the body: a stray byte stream fails at once, and nothing is
  // allocated for a length no message can have.
  if (!LengthFits(type, length)) return ReadResult::kMalformed;
  if (bytes.size() - kLengthBytes < length) return ReadResult::kNeedMore;
  const uint8_t* body = bytes.data() + kLengthBytes + 1;
  const size_t bodySize = length - 1;
  message = Message{};
  message.type = MessageType(type);
  switch (type) {
    case kHello:
      if (std::memcmp(body, kHelloMagic, 4) != 0) return ReadResult::kMalformed;
      message.version = ReadU32(body + 4);
      if (message.version != kProtocolVersion) return ReadResult::kMalformed;
      break;
    case kPosition:
    case kPlayhead:
      // Values above INT32_MAX turn negative in this cast and are refused below.
      message.unit = int32_t(ReadU32(body));
      // The player computes the position in ms as unit × 40 in 32 bits.
      if (message.unit < 0 || message.unit > INT32_MAX / 40) return ReadResult::kMalformed;
      if (type == kPlayhead) {
        if (body[4] > 1) return ReadResult::kMalformed;
        message.hold = body[4] == 1;
      }
      break;
    case kProject:
      message.project.assign(body, body + bodySize);
      break;
  }
  used = kLengthBytes + length;
  return ReadResult::kMessage;
}

std::string EncodeHello() {
  std::string body(kHelloMagic, 4);
  AppendU32(body, kProtocolVersion);
  return Frame(kHello, body);
}

std::string EncodePosition(int32_t unit) {
  std::string body;
  AppendU32(body, uint32_t(unit));
  return Frame(kPosition, body);
}

std::string EncodePlayhead(int32_t unit, bool hold) {
  std::string body;
  AppendU32(body, uint32_t(unit));
  body += char(hold ? 1 : 0);
  return Frame(kPlayhead, body);
}

// The project must not exceed kMaxProjectBytes, or ReadMessage refuses it as malformed.
std::string EncodeProject(std::span<const uint8_t> project) {
  return Frame(kProject, std::string_view(reinterpret_cast<const char*>(project.data()), project.size()));
}

// Null, empty, non-numeric or out-of-range text gives the default. The whole text must be digits:
// "80x" stops early, and from_chars accepts neither a leading space nor a plus sign.
uint16_t PortFromText(const char* text) {
  if (text == nullptr) return kDefaultPort;
  const std::string_view view = text;
  int port = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), port);
  if (error != std::errc() || end != view.data() + view.size() || port < 1 || port > 65535)
    return kDefaultPort;
  return uint16_t(port);
}

// An unset variable arrives as null and so gives the default port.
uint16_t PortFromEnvironment() { return PortFromText(std::getenv("GLOZMU_LIVE_PORT")); }

}  // namespace glozmu::live
