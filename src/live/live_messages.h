// The live link's messages between the player's link library and the editor, over one TCP
// connection on the loopback interface. Every message is
//
//   u32 length   bytes that follow (the type and the body), little-endian
//   u8  type
//   body
//
// kHello      player → editor, first: "ZEPL" and u32 version
// kPosition   player → editor: i32 playhead in 40 ms units, sent when it changes
// kPlayhead   editor → player: i32 wanted playhead in 40 ms units (0 or more), u8 hold: 0 moves the
//             playhead there once, 1 keeps returning it there until the next kPlayhead
// kProject    editor → player: a whole sequencer project file, at most kMaxProjectBytes
//
// Numbers are little-endian. The reader checks every length against the type before it takes a
// byte of the body, and it never takes more than the message holds: a message whose length does
// not fit its type, an unknown type or a bad greeting is malformed, and the connection is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glozmu::live {

enum MessageType : uint8_t {
  kHello = 1,
  kPosition = 2,
  kPlayhead = 3,
  kProject = 4,
};

inline constexpr uint32_t kProtocolVersion = 1;
inline constexpr char kHelloMagic[4] = {'Z', 'E', 'P', 'L'};
// A project file is a few KiB to a few MiB; anything beyond this is not one.
inline constexpr uint32_t kMaxProjectBytes = 64u << 20;
// The editor's port on the loopback interface unless GLOZMU_LIVE_PORT names another.
inline constexpr uint16_t kDefaultPort = 7470;

struct Message {
  MessageType type = kHello;
  uint32_t version = 0;          // kHello
  int32_t unit = 0;              // kPosition, kPlayhead
  bool hold = false;             // kPlayhead
  std::vector<uint8_t> project;  // kProject
};

enum class ReadResult {
  kMessage,    // `message` holds the message, `used` its bytes
  kNeedMore,   // the bytes hold only the beginning of a message (nothing was allocated)
  kMalformed,  // not a message of this protocol: close the connection
};

// The first message at the start of `bytes`.
ReadResult ReadMessage(std::span<const uint8_t> bytes, Message& message, size_t& used);

// A message's bytes, length and type included.
std::string EncodeHello();
std::string EncodePosition(int32_t unit);
std::string EncodePlayhead(int32_t unit, bool hold);
std::string EncodeProject(std::span<const uint8_t> project);

// The editor's port for a value of GLOZMU_LIVE_PORT (null when unset): the value when it is a port
// number (1..65535), else kDefaultPort.
uint16_t PortFromText(const char* text);
// The same for the variable itself: read once, when a program (the link library, the editor
// stand-in) starts.
uint16_t PortFromEnvironment();

}  // namespace glozmu::live
