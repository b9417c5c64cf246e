// zep_live.so in the test's own process, against an editor played by the test on a loopback
// socket: what the editor sends reaches the five calls, the player's position reaches the editor,
// and a malformed message or a lost editor leaves the player on its own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "live/live_messages.h"
#include "live/live_socket.h"
#include "support/child_process.h"

namespace glozmu::live {
namespace {

struct Link {
  void* handle = dlopen((std::string(GLOZMU_BINARY_DIR) + "/zep_live.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  int32_t (*startSock)() = reinterpret_cast<int32_t (*)()>(dlsym(handle, "STARTSOCK"));
  int32_t (*setFrame)(int32_t) = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(handle, "SETFRAME"));
  bool (*reload)() = reinterpret_cast<bool (*)()>(dlsym(handle, "RELOAD"));
  const void* (*scriptAddr)() = reinterpret_cast<const void* (*)()>(dlsym(handle, "SCRIPTADDR"));
  int32_t (*scriptLen)() = reinterpret_cast<int32_t (*)()>(dlsym(handle, "SCRIPTLEN"));
};

// The next message from the player, waiting up to a few seconds.
bool Receive(int socket, Inbox& inbox, Message& message) {
  return testing::WaitUntil(
      [&] {
        if (NextMessage(inbox, message) == ReadResult::kMessage) return true;
        pollfd readable{socket, POLLIN, 0};
        return poll(&readable, 1, 0) == 1 && ReceiveSome(socket, inbox) &&
               NextMessage(inbox, message) == ReadResult::kMessage;
      },
      std::chrono::seconds(5));
}

TEST(ZepLive, EditorMessagesReachThePlayerUntilTheLinkBreaks) {
  const int listener = ListenLoopback(0);
  ASSERT_GE(listener, 0);
  // The library reads the port once, as it is loaded.
  setenv("GLOZMU_LIVE_PORT", std::to_string(LocalPort(listener)).c_str(), 1);
  Link link;
  ASSERT_NE(link.handle, nullptr) << dlerror();
  ASSERT_TRUE(link.startSock && link.setFrame && link.reload && link.scriptAddr && link.scriptLen);

  struct {
    const char* how;
    std::string breaking;  // what the editor does to end the link ("" closes it)
  } const cases[] = {{"malformed message", std::string("\x05\x00\x00\x00\x09\x01\x02\x03\x04", 9)},
                     {"unknown greeting from the editor", EncodeHello()},
                     {"editor gone", ""}};
  for (const auto& c : cases) {
    ASSERT_EQ(link.startSock(), 1) << c.how;
    const int editor = accept(listener, nullptr, nullptr);
    ASSERT_GE(editor, 0);
    Inbox inbox;
    Message message;
    ASSERT_TRUE(Receive(editor, inbox, message));
    EXPECT_EQ(message.type, kHello);

    // Nothing from the editor yet: the playhead stays, and its position is reported.
    EXPECT_EQ(link.setFrame(77), 77);
    ASSERT_TRUE(Receive(editor, inbox, message));
    EXPECT_TRUE(message.type == kPosition && message.unit == 77) << c.how;
    EXPECT_FALSE(link.reload());

    const std::string project = "editor\r\nversion\r\nbytes of a project";
    ASSERT_TRUE(SendAll(
        editor, EncodePlayhead(50, false) +
                    EncodeProject({reinterpret_cast<const uint8_t*>(project.data()), project.size()})));
    ASSERT_TRUE(testing::WaitUntil([&] { return link.reload(); })) << c.how;
    EXPECT_EQ(std::string(static_cast<const char*>(link.scriptAddr()), size_t(link.scriptLen())), project);
    EXPECT_FALSE(link.reload());       // once a project
    EXPECT_EQ(link.setFrame(78), 50);  // moved once
    EXPECT_EQ(link.setFrame(79), 79);
    ASSERT_TRUE(SendAll(editor, EncodePlayhead(20, true)));
    ASSERT_TRUE(testing::WaitUntil([&] { return link.setFrame(80) == 20; })) << c.how;
    EXPECT_EQ(link.setFrame(81), 20);  // held

    // The link breaks: the player plays as if the editor never moved the playhead.
    ASSERT_TRUE(SendAll(editor, EncodeProject({reinterpret_cast<const uint8_t*>(project.data()), 4})));
    if (c.breaking.empty()) {
      close(editor);
    } else {
      ASSERT_TRUE(SendAll(editor, c.breaking));
    }
    EXPECT_TRUE(testing::WaitUntil([&] { return link.setFrame(82) == 82; })) << c.how;
    EXPECT_FALSE(link.reload()) << c.how;
    if (!c.breaking.empty()) close(editor);
  }
  close(listener);
  // No editor: the start call fails at once.
  EXPECT_EQ(link.startSock(), 0);
  unsetenv("GLOZMU_LIVE_PORT");
}

}  // namespace
}  // namespace glozmu::live
