// The live link's messages: what each side writes reads back the same, in any cut a socket may
// deliver, and the reader refuses what is not a message of the protocol before it takes the body.
#include "live/live_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace glozmu::live {
namespace {

// Checks the framing of the live link's byte stream and the choice of its port. Messages built by
// the Encode functions are joined and read back with ReadMessage at every possible cut, while Raw
// builds frames by hand that the encoders would not produce. A frame is a four-byte length, a type
// byte and a body; ReadMessage reports a message, a need for more bytes or a malformed frame, and
// how many bytes it used.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The length goes out low byte first and counts the type byte plus the body. It is passed
// separately so that a frame can claim a length its body does not have.
std::string Raw(uint32_t length, uint8_t type, const std::string& body) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += char(length >> (8 * i) & 0xFF);
  out += char(type);
  return out + body;
}

TEST(LiveMessages, EveryMessageReadsBackWholeAndNotBeforeItsLastByte) {
  // 317 bytes with the type byte make a length of 318, so the second length byte is in use too.
  const std::string project = "editor\r\nversion\r\n" + std::string(300, '\x7f');
  const std::string stream = EncodeHello() + EncodePosition(375) + EncodePlayhead(250, true) +
                             EncodePlayhead(0, false) + EncodeProject(Bytes(project)) + EncodePosition(0);
  // Every cut of the stream: the messages before it read, the one it splits waits for more.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    size_t at = 0;
    std::vector<Message> got;
    for (;;) {
      Message message;
      size_t used = 0;
      // An empty rest must also answer kNeedMore, or the loop would not end at a message boundary.
      const ReadResult result = ReadMessage(Bytes(stream).subspan(at, cut - at), message, used);
      ASSERT_NE(result, ReadResult::kMalformed) << cut;
      if (result == ReadResult::kNeedMore) break;
      got.push_back(message);
      at += used;
    }
    if (cut < stream.size()) continue;
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].type, kHello);
    EXPECT_EQ(got[0].version, kProtocolVersion);
    EXPECT_EQ(got[1].unit, 375);
    EXPECT_TRUE(got[2].type == kPlayhead && got[2].unit == 250 && got[2].hold);
    EXPECT_TRUE(got[3].type == kPlayhead && got[3].unit == 0 && !got[3].hold);
    EXPECT_EQ(std::string(got[4].project.begin(), got[4].project.end()), project);
    EXPECT_EQ(got[5].unit, 0);
  }
}

TEST(LiveMessages, RefusesWhatIsNoMessageAsSoonAsItsHeaderArrives) {
  // Frames with an empty body must be refused from the five header bytes alone. Length
  // kMaxProjectBytes + 2 means a body one byte over the limit, since the type byte counts. A unit
  // is 40 ms: 53687092 * 40 = 2147483680 is just past INT32_MAX. Strings given a size keep the
  // zero bytes at which a plain literal would stop.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"unknown type", Raw(5, 9, "\1\0\0\0")},
      {"position of the wrong length", Raw(6, kPosition, "\1\0\0\0\0")},
      {"playhead of the wrong length", Raw(5, kPlayhead, "")},
      {"project above the limit", Raw(kMaxProjectBytes + 2, kProject, "")},
      {"length of zero", Raw(0, kProject, "")},
      {"length of 4 GiB", Raw(0xFFFFFFFF, kProject, "")},
      {"negative position", Raw(5, kPosition, "\xff\xff\xff\xff")},
      {"position past what 32-bit ms hold", EncodePosition(INT32_MAX / 40 + 1)},
      {"hold flag neither 0 nor 1", Raw(6, kPlayhead, std::string("\1\0\0\0\2", 5))},
      {"greeting of another program", Raw(9, kHello, std::string("HTTP\1\0\0\0", 8))},
      {"greeting of another version", Raw(9, kHello, std::string("ZEPL\2\0\0\0", 8))},
  };
  for (const auto& c : cases) {
    Message message;
    // Starts at a value other than 0 to show that ReadMessage itself sets it to 0 on refusal.
    size_t used = 99;
    EXPECT_EQ(ReadMessage(Bytes(c.bytes), message, used), ReadResult::kMalformed) << c.what;
    EXPECT_EQ(used, 0u) << c.what;
  }
}

TEST(LiveMessages, PortComesFromTheVariableWhenItIsOne) {
  const struct {
    const char* value;
    uint16_t port;
  } cases[] = {{nullptr, kDefaultPort}, {"9000", 9000},        {"65535", 65535},   {"0", kDefaultPort},
               {"65536", kDefaultPort}, {"90x", kDefaultPort}, {"", kDefaultPort}, {"-1", kDefaultPort}};
  // A null pointer stands for an unset variable and cannot be streamed as text, so the message
  // replaces it.
  for (const auto& c : cases) EXPECT_EQ(PortFromText(c.value), c.port) << (c.value ? c.value : "unset");
}

}  // namespace
}  // namespace glozmu::live
