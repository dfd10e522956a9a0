#include "sim/server/rcon_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sim/server/rcon_packet.h"
#include "sim/server/socket_platform.h"

namespace tarnwick::sim {
namespace {

constexpr char kPassword[] = "Tw-admin-7f3c";

// A blocking loopback RCON client for tests. The server runs on the test's own thread, so every
// wait pumps the server's Poll until the expected bytes arrive; the deadline only keeps a broken
// server from hanging the suite.
class TestClient {
 public:
  explicit TestClient(std::uint16_t port) {
    fd_ = OpenStreamSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A loopback connect completes from the listen backlog, before the server accepts; on a
    // non-blocking socket it may still report "in progress" and finish moments later.
    if (fd_ == kNoSocket) throw std::runtime_error("test client cannot open a socket");
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      pollfd entry{fd_, POLLOUT, 0};
      if (PollSockets(&entry, 1, 5000) != 1 || (entry.revents & (POLLERR | POLLHUP))) {
        CloseSocket(fd_);
        throw std::runtime_error("test client cannot connect");
      }
    }
  }
  ~TestClient() {
    if (fd_ != kNoSocket) CloseSocket(fd_);
  }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(SendSome(fd_, bytes.data(), bytes.size()), static_cast<std::ptrdiff_t>(bytes.size()));
  }
  void Send(std::int32_t id, std::int32_t type, const std::string& body) {
    SendRaw(EncodeRconPacket({id, type, body}));
  }
  void CloseNow() {
    CloseSocket(fd_);
    fd_ = kNoSocket;
  }

  // The next packet from the server; nullopt once the server closed the connection (closed()
  // tells) or when nothing came in time (a test failure is recorded).
  std::optional<RconPacket> Read(RconServer& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    RconPacket packet;
    while (std::chrono::steady_clock::now() < deadline) {
      const RconDecoder::Status status = decoder_.Next(packet);
      if (status == RconDecoder::Status::kPacket) return packet;
      if (status == RconDecoder::Status::kError || closed_) {
        ADD_FAILURE() << (closed_ ? "server closed the connection" : "server sent a bad frame");
        return std::nullopt;
      }
      if (!Receive()) server.Poll(10);
    }
    ADD_FAILURE() << "no reply in time";
    return std::nullopt;
  }

  // True once the server has closed the connection; packets sent before that are discarded.
  bool WaitClosed(RconServer& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closed_ && std::chrono::steady_clock::now() < deadline) {
      if (!Receive()) server.Poll(10);
    }
    return closed_;
  }

  // Logs in and returns the id of the AUTH_RESPONSE, after checking the empty RESPONSE_VALUE
  // Source servers send before it carries the same id.
  std::optional<std::int32_t> Login(RconServer& server, const std::string& password,
                                    std::int32_t id) {
    Send(id, kRconAuth, password);
    return ReadLoginReply(server);
  }
  std::optional<std::int32_t> ReadLoginReply(RconServer& server) {
    const std::optional<RconPacket> first = Read(server);
    const std::optional<RconPacket> second = Read(server);
    if (!first || !second) return std::nullopt;
    EXPECT_EQ(first->type, kRconResponseValue);
    EXPECT_EQ(first->body, "");
    EXPECT_EQ(first->id, second->id);
    EXPECT_EQ(second->type, kRconAuthResponse);
    return second->id;
  }

  // A packet if one has fully arrived, without waiting and without polling the server.
  std::optional<RconPacket> TryRead() {
    RconPacket packet;
    while (true) {
      if (decoder_.Next(packet) == RconDecoder::Status::kPacket) return packet;
      if (!Receive() || closed_) return std::nullopt;
    }
  }

  bool closed() const { return closed_; }

 private:
  // Takes what the socket holds without blocking; false when nothing was there.
  bool Receive() {
    char buffer[8192];
    const std::ptrdiff_t got = ReceiveSome(fd_, buffer, sizeof(buffer));
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      return true;
    }
    const int error = got == 0 ? 0 : SocketError();
    if (got == 0 || !(IsWouldBlock(error) || IsInterrupted(error))) {
      closed_ = true;  // orderly close or reset
      return true;
    }
    return false;
  }

  SocketHandle fd_ = kNoSocket;
  RconDecoder decoder_;
  bool closed_ = false;
};

struct Command {
  RconServer::ConnectionId connection;
  std::int32_t id;
  std::string body;
};

// A fresh server per test whose handler records commands and, when `echo_` is set, answers
// each at once with "echo:" + body. TearDown checks that no log line ever held the password.
class RconServerTest : public testing::Test {
 protected:
  void SetUp() override { Start(RconServerOptions{}); }

  void Start(RconServerOptions options) {
    options.password = kPassword;
    options.log = [this](std::string_view line) { log_.emplace_back(line); };
    server_.emplace(std::move(options));
    server_->SetCommandHandler(
        [this](RconServer::ConnectionId connection, std::int32_t id, std::string_view body) {
          commands_.push_back({connection, id, std::string(body)});
          if (echo_) {
            EXPECT_TRUE(
                server_->Reply(connection, id, kRconResponseValue, "echo:" + std::string(body)));
          }
        });
  }

  void TearDown() override {
    for (const std::string& line : log_) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
  }

  // Runs one command and checks the echo comes back with the command's id.
  void ExpectEcho(TestClient& client, std::int32_t id, const std::string& body) {
    client.Send(id, kRconExecCommand, body);
    const std::optional<RconPacket> reply = client.Read(*server_);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (RconPacket{id, kRconResponseValue, "echo:" + body}));
  }

  std::unique_ptr<TestClient> LoggedInClient(std::int32_t id = 1) {
    auto client = std::make_unique<TestClient>(server_->port());
    EXPECT_EQ(client->Login(*server_, kPassword, id), std::optional<std::int32_t>(id));
    return client;
  }

  std::optional<RconServer> server_;
  std::vector<std::string> log_;
  std::vector<Command> commands_;
  bool echo_ = true;
};

TEST(RconServerOptionsTest, EmptyPasswordRefusesToStart) {
  EXPECT_THROW(RconServer(RconServerOptions{}), std::invalid_argument);
}

TEST(RconServerOptionsTest, BadAddressRefusesToStart) {
  RconServerOptions options;
  options.password = kPassword;
  options.address = "localhost:27020";
  EXPECT_THROW(RconServer(std::move(options)), std::invalid_argument);
}

TEST(RconServerOptionsTest, TakenPortRefusesToStart) {
  RconServerOptions first;
  first.password = kPassword;
  RconServer server(std::move(first));
  ASSERT_NE(server.port(), 0);
  RconServerOptions second;
  second.password = kPassword;
  second.port = server.port();
  EXPECT_THROW(RconServer(std::move(second)), std::system_error);
}

struct LoginCase {
  const char* name;
  std::string password;
  bool accepted;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class RconLoginTest : public RconServerTest, public testing::WithParamInterface<LoginCase> {};

// Only the exact password logs in: near misses of every kind get id -1 and lose the connection,
// while the right one keeps it and can run commands.
TEST_P(RconLoginTest, OnlyExactPasswordLogsIn) {
  TestClient client(server_->port());
  const std::optional<std::int32_t> id = client.Login(*server_, GetParam().password, 77);
  ASSERT_TRUE(id.has_value());
  if (GetParam().accepted) {
    EXPECT_EQ(*id, 77);
    ExpectEcho(client, 78, "status");
  } else {
    EXPECT_EQ(*id, kRconAuthFailedId);
    EXPECT_TRUE(client.WaitClosed(*server_));
    EXPECT_TRUE(commands_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, RconLoginTest,
    testing::Values(LoginCase{"Exact", kPassword, true}, LoginCase{"Wrong", "hunter2", false},
                    LoginCase{"Empty", "", false},
                    LoginCase{"Prefix", std::string(kPassword).substr(0, 5), false},
                    LoginCase{"ExtraSuffix", std::string(kPassword) + "x", false},
                    LoginCase{"Doubled", std::string(kPassword) + kPassword, false},
                    LoginCase{"LastCharDiffers", "Tw-admin-7f3d", false},
                    LoginCase{"CaseDiffers", "tw-admin-7f3c", false}),
    [](const testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// A later wrong password on a logged-in connection ends that login as well.
TEST_F(RconServerTest, FailedReloginClosesConnection) {
  auto client = LoggedInClient();
  EXPECT_EQ(client->Login(*server_, "nope", 2), std::optional<std::int32_t>(kRconAuthFailedId));
  EXPECT_TRUE(client->WaitClosed(*server_));
}

// Nothing but a login is served before login: the request is refused with -1, the connection
// closed and the handler never sees it.
TEST_F(RconServerTest, RequestBeforeLoginIsRefused) {
  for (const std::int32_t type : {kRconExecCommand, kRconResponseValue}) {
    TestClient client(server_->port());
    client.Send(5, type, "tw.reload");
    const std::optional<RconPacket> reply = client.Read(*server_);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (RconPacket{kRconAuthFailedId, kRconAuthResponse, ""}));
    EXPECT_TRUE(client.WaitClosed(*server_));
  }
  EXPECT_TRUE(commands_.empty());
}

// Two commands in flight at once, answered later and in the opposite order, each reach the
// client with their own id.
TEST_F(RconServerTest, RepliesCarryTheirRequestIds) {
  echo_ = false;
  auto client = LoggedInClient();
  client->SendRaw(EncodeRconPacket({11, kRconExecCommand, "first"}) +
                  EncodeRconPacket({12, kRconExecCommand, "second"}));
  for (int i = 0; i < 100 && commands_.size() < 2; ++i) server_->Poll(10);
  ASSERT_EQ(commands_.size(), 2u);
  EXPECT_EQ(commands_[0].id, 11);
  EXPECT_EQ(commands_[0].body, "first");
  EXPECT_EQ(commands_[1].id, 12);
  EXPECT_EQ(commands_[1].body, "second");

  ASSERT_TRUE(server_->Reply(commands_[1].connection, 12, kRconResponseValue, "to second"));
  ASSERT_TRUE(server_->Reply(commands_[0].connection, 11, kRconResponseValue, "to first"));
  EXPECT_EQ(client->Read(*server_), (RconPacket{12, kRconResponseValue, "to second"}));
  EXPECT_EQ(client->Read(*server_), (RconPacket{11, kRconResponseValue, "to first"}));
}

// A reply longer than one frame arrives as frames that fit, with the request's id, that join to
// the whole text; the empty RESPONSE_VALUE a client sends after its command comes back after them.
TEST_F(RconServerTest, LongReplyIsSplitIntoFrames) {
  echo_ = false;
  std::string text;
  for (int i = 0; text.size() < 3 * kRconMaxBodySize + 100; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  auto client = LoggedInClient();
  client->Send(21, kRconExecCommand, "dump");
  client->Send(22, kRconResponseValue, "");
  for (int i = 0; i < 100 && commands_.empty(); ++i) server_->Poll(10);
  ASSERT_EQ(commands_.size(), 1u);
  ASSERT_TRUE(server_->Reply(commands_[0].connection, 21, kRconResponseValue, text));

  std::string joined;
  int frames = 0;
  for (;;) {
    const std::optional<RconPacket> packet = client->Read(*server_);
    ASSERT_TRUE(packet.has_value());
    if (packet->id == 22) {
      EXPECT_EQ(*packet, (RconPacket{22, kRconResponseValue, ""}));
      break;
    }
    EXPECT_EQ(packet->id, 21);
    EXPECT_EQ(packet->type, kRconResponseValue);
    EXPECT_LE(packet->body.size(), kRconMaxBodySize);
    joined += packet->body;
    ++frames;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(frames, 4);
}

struct BadInput {
  const char* name;
  std::string bytes;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RconBadInputTest : public RconServerTest, public testing::WithParamInterface<BadInput> {};

// Oversized or malformed input from a logged-in peer drops that peer only: another connection
// keeps working and the server keeps accepting.
TEST_P(RconBadInputTest, DropsOnlyThatConnection) {
  auto bystander = LoggedInClient(1);
  auto offender = LoggedInClient(2);
  offender->SendRaw(GetParam().bytes);
  EXPECT_TRUE(offender->WaitClosed(*server_));
  ExpectEcho(*bystander, 3, "still here");
  EXPECT_EQ(server_->connection_count(), 1u);
  auto newcomer = LoggedInClient(4);
  ExpectEcho(*newcomer, 5, "new");
  ASSERT_EQ(commands_.size(), 2u);
  EXPECT_EQ(commands_[0].body, "still here");
}

std::string OversizedFrame() {
  // A well-formed frame in all but its size: larger than any Source client may send.
  std::string frame = EncodeRconPacket({9, kRconExecCommand, std::string(kRconMaxBodySize, 'a')});
  const std::string more(64, 'a');
  frame.insert(12, more);
  const std::uint32_t size = kRconMaxSize + static_cast<std::uint32_t>(more.size());
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RconBadInputTest,
    testing::Values(
        BadInput{"Oversized", OversizedFrame()},
        BadInput{"HugeSizeField", std::string("\xFF\xFF\xFF\x7F", 4) + std::string(100, 'x')},
        BadInput{"SizeTooSmall", std::string("\x04\x00\x00\x00", 4) + std::string(4, 'x')},
        BadInput{"EmbeddedNul", std::string("\x0D\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00"
                                            "a\0b\0\0",
                                            17)},
        BadInput{"UnknownType", EncodeRconPacket({9, 5, "what"})}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// A peer that sent half a frame and went quiet holds up nobody; its frame still completes later.
TEST_F(RconServerTest, HalfSentFrameDoesNotStallOthers) {
  TestClient slow(server_->port());
  const std::string login = EncodeRconPacket({31, kRconAuth, kPassword});
  slow.SendRaw(login.substr(0, 6));
  auto quick = LoggedInClient(1);
  ExpectEcho(*quick, 2, "quick");
  slow.SendRaw(login.substr(6));
  EXPECT_EQ(slow.ReadLoginReply(*server_), std::optional<std::int32_t>(31));
}

// Connections past the limit are closed on arrival; those within it are served.
TEST_F(RconServerTest, ConnectionsPastLimitAreClosed) {
  RconServerOptions options;
  options.max_connections = 2;
  Start(std::move(options));
  auto first = LoggedInClient(1);
  auto second = LoggedInClient(2);
  TestClient third(server_->port());
  EXPECT_TRUE(third.WaitClosed(*server_));
  ExpectEcho(*first, 3, "one");
  ExpectEcho(*second, 4, "two");
  EXPECT_EQ(server_->connection_count(), 2u);
}

// Once a peer is gone, a late reply for it is refused instead of reaching anyone else.
TEST_F(RconServerTest, ReplyAfterPeerLeftIsRefused) {
  echo_ = false;
  auto client = LoggedInClient();
  client->Send(41, kRconExecCommand, "slow");
  for (int i = 0; i < 100 && commands_.empty(); ++i) server_->Poll(10);
  ASSERT_EQ(commands_.size(), 1u);
  client->CloseNow();
  for (int i = 0; i < 100 && server_->connection_count() > 0; ++i) server_->Poll(10);
  ASSERT_EQ(server_->connection_count(), 0u);
  auto other = LoggedInClient();
  EXPECT_FALSE(server_->Reply(commands_[0].connection, 41, kRconResponseValue, "late"));
  echo_ = true;
  ExpectEcho(*other, 42, "fresh");
}

// A peer that never reads its replies is dropped once they pass the bound, not buffered forever.
TEST_F(RconServerTest, PeerThatDoesNotReadIsDropped) {
  RconServerOptions options;
  options.max_pending_output = 64 * 1024;
  Start(std::move(options));
  echo_ = false;
  auto client = LoggedInClient();
  client->Send(51, kRconExecCommand, "flood");
  for (int i = 0; i < 100 && commands_.empty(); ++i) server_->Poll(10);
  ASSERT_EQ(commands_.size(), 1u);
  const std::string chunk(kRconMaxBodySize, 'f');
  int accepted = 0;
  while (accepted < 100000 &&
         server_->Reply(commands_[0].connection, 51, kRconResponseValue, chunk)) {
    ++accepted;
  }
  EXPECT_LT(accepted, 100000);
  EXPECT_TRUE(client->WaitClosed(*server_));
  EXPECT_EQ(server_->connection_count(), 0u);
}

// A full house of peers that connected and said nothing, or sent part of a login and stopped,
// costs the loop nothing: with every slot taken, a logged-in client's command is answered within
// two non-blocking polls, as it would be alone.
TEST_F(RconServerTest, CrowdOfIdleAndHalfSentPeersDoesNotStallThePoll) {
  constexpr std::size_t kLimit = 64;
  RconServerOptions options;
  options.max_connections = kLimit;
  Start(std::move(options));
  auto client = LoggedInClient(1);
  const std::string login = EncodeRconPacket({9, kRconAuth, kPassword});
  std::vector<std::unique_ptr<TestClient>> crowd;
  for (std::size_t i = 1; i < kLimit; ++i) {
    crowd.push_back(std::make_unique<TestClient>(server_->port()));
    if (i % 2 == 0) crowd.back()->SendRaw(login.substr(0, i % login.size()));
  }
  for (int i = 0; i < 500 && server_->connection_count() < kLimit; ++i) server_->Poll(10);
  ASSERT_EQ(server_->connection_count(), kLimit);

  for (std::int32_t id = 2; id < 12; ++id) {
    client->Send(id, kRconExecCommand, "status");
    std::optional<RconPacket> reply;
    int polls = 0;
    while (!reply && polls < 2) {
      server_->Poll(0);
      ++polls;
      reply = client->TryRead();
    }
    ASSERT_TRUE(reply.has_value()) << "no reply within " << polls << " polls";
    EXPECT_EQ(*reply, (RconPacket{id, kRconResponseValue, "echo:status"}));
  }
  EXPECT_EQ(server_->connection_count(), kLimit);
}

// Replies are refused for bodies no frame can carry.
TEST_F(RconServerTest, ReplyWithNulIsRefused) {
  echo_ = false;
  auto client = LoggedInClient();
  client->Send(61, kRconExecCommand, "x");
  for (int i = 0; i < 100 && commands_.empty(); ++i) server_->Poll(10);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_FALSE(
      server_->Reply(commands_[0].connection, 61, kRconResponseValue, std::string("a\0b", 3)));
  EXPECT_TRUE(server_->Reply(commands_[0].connection, 61, kRconResponseValue, "ab"));
  EXPECT_EQ(client->Read(*server_), (RconPacket{61, kRconResponseValue, "ab"}));
}

}  // namespace
}  // namespace tarnwick::sim
