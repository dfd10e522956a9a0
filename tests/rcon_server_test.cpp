#include "sim/rcon/rcon_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sim/platform/sockets.h"
#include "sim/rcon/login_throttle.h"
#include "sim/rcon/rcon_packet.h"
#include "tests/support/rcon_test_client.h"

namespace sim::rcon {
namespace {

constexpr char kPassword[] = "Tw-admin-7f3c";

struct Command {
  RconServer::ConnectionId connection;
  std::int32_t id;
  std::string body;
};

// A fresh server per test whose handler records commands and, when `echo_` is set, answers
// each at once with "echo:" + body. The server runs on the test's clock, which moves only when
// the test says. TearDown checks that no log line ever held the password and that no connection
// was reported closed twice.
class RconServerTest : public testing::Test {
 protected:
  void SetUp() override { Start(RconServerOptions{}); }

  void Start(RconServerOptions options) {
    options.password = kPassword;
    options.log = [this](std::string_view line) { log_.emplace_back(line); };
    options.clock = [this] { return now_; };
    options_ = options;
    server_.reset();
    server_.emplace(std::move(options));
    server_->SetCloseHandler([this](RconServer::ConnectionId id) { closed_.push_back(id); });
    server_->SetCommandHandler(
        [this](RconServer::ConnectionId connection, std::int32_t id, std::string_view body) {
          commands_.push_back({connection, id, std::string(body)});
          if (echo_) {
            EXPECT_TRUE(
                server_->Reply(connection, id, kRconResponseValue, "echo:" + std::string(body)));
          }
        });
  }

  // Starts a server whose connections that have not logged in hold at most `slots`. Tests of that
  // share set a small one of their own: they test the rule, not the default, and stay quick.
  void StartWithLoginSlots(std::size_t slots) {
    RconServerOptions options;
    options.max_pending_logins = slots;
    Start(std::move(options));
  }

  void TearDown() override {
    server_.reset();  // its last log lines come from the destructor
    for (const std::string& line : log_) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    std::sort(closed_.begin(), closed_.end());
    EXPECT_EQ(std::adjacent_find(closed_.begin(), closed_.end()), closed_.end());
  }

  void Advance(std::chrono::steady_clock::duration by) { now_ += by; }

  // Polls until `done` holds, at most `max_polls` times; false when it never did.
  template <class Done>
  bool PollUntil(Done done, int max_polls = 100) {
    for (int i = 0; i < max_polls && !done(); ++i) server_->Poll(10);
    return done();
  }

  // Runs one command and checks the echo comes back with the command's id.
  void ExpectEcho(TestClient& client, std::int32_t id, const std::string& body) {
    client.Send(id, kRconExecCommand, body);
    const std::optional<RconPacket> reply = client.Read(*server_);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (RconPacket{id, kRconResponseValue, "echo:" + body}));
  }

  // `count` wrong passwords from loopback, one after the other, each answered before the next; the
  // clock moves by the delay cap for each.
  void FailLogins(int count) {
    for (int i = 0; i < count; ++i) {
      TestClient guesser(server_->port());
      guesser.Send(90 + i, kRconAuth, "wrong");
      ASSERT_TRUE(
          PollUntil([&] { return server_->delayed_login_count() == 1 || guesser.IsClosed(); }));
      Advance(options_.login_limits.delay_cap);
      ASSERT_EQ(guesser.ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
      ASSERT_TRUE(guesser.WaitClosed(*server_));
    }
  }

  std::unique_ptr<TestClient> LoggedInClient(std::int32_t id = 1) {
    auto client = std::make_unique<TestClient>(server_->port());
    EXPECT_EQ(client->Login(*server_, kPassword, id), std::optional<std::int32_t>(id));
    return client;
  }

  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
  RconServerOptions options_;
  std::optional<RconServer> server_;
  std::vector<std::string> log_;
  std::vector<Command> commands_;
  std::vector<RconServer::ConnectionId> closed_;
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
// The command is answered as it is handled, as the plugin answers, so the two packets may reach
// the server in one read or in two.
TEST_F(RconServerTest, LongReplyIsSplitIntoFrames) {
  std::string text;
  for (int i = 0; text.size() < 3 * kRconMaxBodySize + 100; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  server_->SetCommandHandler(
      [&](RconServer::ConnectionId connection, std::int32_t id, std::string_view body) {
        commands_.push_back({connection, id, std::string(body)});
        EXPECT_TRUE(server_->Reply(connection, id, kRconResponseValue, text));
      });
  auto client = LoggedInClient();
  client->Send(21, kRconExecCommand, "dump");
  client->Send(22, kRconResponseValue, "");
  ASSERT_TRUE(PollUntil([&] { return !commands_.empty(); }));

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
  // The server cannot tell a close from a half-close, so it waits for the reply a while.
  for (int i = 0; i < 5; ++i) server_->Poll(10);
  Advance(std::chrono::milliseconds(RconServer::kClosingGraceMs));
  ASSERT_TRUE(PollUntil([&] { return server_->connection_count() == 0; }));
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

struct Hostile {
  const char* name;
  std::string bytes;  // what each hostile peer sends before it goes quiet
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class RconHostileTest : public RconServerTest, public testing::WithParamInterface<Hostile> {
 protected:
  std::unique_ptr<TestClient> HostilePeer() {
    auto peer = std::make_unique<TestClient>(server_->port());
    if (!GetParam().bytes.empty()) peer->SendRaw(GetParam().bytes);
    return peer;
  }
};

// 200 peers that never log in, many times the slots for them (16 here), hold the server while a
// new admin logs in and runs a command: they take no more than their share of the slots, and turn
// over as each has had its second, a share a second, so the admin behind them is in within
// 201 / 16 s of the server's clock, rounded up; an admin logged in before them keeps its
// connection and is served all along, and when the login timeout passes every one of them is
// closed while the admins stay. The log does not grow with the crowd.
TEST_P(RconHostileTest, AdminGetsThroughACrowdOf200) {
  StartWithLoginSlots(16);
  const std::size_t slots = options_.max_pending_logins;
  constexpr std::size_t kCrowd = 200;
  auto resident = LoggedInClient(1);
  std::vector<std::unique_ptr<TestClient>> crowd;
  for (std::size_t i = 0; i < kCrowd; ++i) {
    crowd.push_back(HostilePeer());
    if (i % slots == slots - 1) server_->Poll(0);
  }
  for (int i = 0; i < 10; ++i) server_->Poll(10);
  EXPECT_EQ(server_->pending_login_count(), slots);

  TestClient admin(server_->port());
  admin.Send(2, kRconAuth, kPassword);
  const auto seconds = static_cast<int>((kCrowd + 1 + slots - 1) / slots);
  std::optional<RconPacket> verdict;
  for (int second = 1; second <= seconds && !verdict; ++second) {
    Advance(std::chrono::seconds(1));
    for (int i = 0; i < 20 && !verdict; ++i) {
      server_->Poll(2);
      verdict = admin.TryRead();
    }
    EXPECT_LE(server_->pending_login_count(), slots);
  }
  EXPECT_EQ(verdict, (RconPacket{2, kRconAuthResponse, ""}));
  admin.Send(3, kRconExecCommand, "tw.reload");
  EXPECT_EQ(admin.ReadWithin(*server_, 20), (RconPacket{3, kRconResponseValue, "echo:tw.reload"}));
  ExpectEcho(*resident, 4, "still here");

  Advance(options_.login_timeout);
  server_->Poll(0);
  EXPECT_EQ(server_->pending_login_count(), 0u);
  EXPECT_EQ(server_->connection_count(), 2u);
  for (auto& peer : crowd) EXPECT_TRUE(peer->WaitClosed(*server_));
  EXPECT_EQ(closed_.size(), crowd.size());
  ExpectEcho(admin, 5, "after");
  ExpectEcho(*resident, 6, "after");
  EXPECT_LT(log_.size(), 20u);
}

// A peer that has not logged in is closed when the login timeout has passed on the server's
// clock, not a moment before.
TEST_P(RconHostileTest, ClosedWhenTheLoginTimeoutEnds) {
  auto peer = HostilePeer();
  ASSERT_TRUE(PollUntil([&] { return server_->connection_count() == 1; }));
  server_->Poll(10);
  Advance(options_.login_timeout - std::chrono::milliseconds(1));
  server_->Poll(0);
  EXPECT_FALSE(peer->IsClosed());
  EXPECT_EQ(server_->connection_count(), 1u);
  Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(peer->WaitClosed(*server_));
  EXPECT_EQ(server_->connection_count(), 0u);
}

std::string GuessFrame() { return EncodeRconPacket({9, kRconAuth, "guess"}); }

INSTANTIATE_TEST_SUITE_P(Peers, RconHostileTest,
                         testing::Values(Hostile{"Idle", ""},
                                         Hostile{"HalfSizeField", GuessFrame().substr(0, 2)},
                                         Hostile{"HeaderOnly", GuessFrame().substr(0, 12)},
                                         Hostile{"LoginLastByteMissing",
                                                 GuessFrame().substr(0, GuessFrame().size() - 1)}),
                         [](const testing::TestParamInfo<Hostile>& info) {
                           return std::string(info.param.name);
                         });

// While new connections that never log in keep pouring in, faster than the slots for them turn
// over, an admin who connects among them still logs in: a newcomer is never pushed out before
// the server has read what it sent.
TEST_F(RconServerTest, AdminLogsInDuringAFlood) {
  StartWithLoginSlots(16);
  std::vector<std::unique_ptr<TestClient>> flood;
  auto pour = [&](int count) {
    for (int i = 0; i < count; ++i) flood.push_back(std::make_unique<TestClient>(server_->port()));
  };
  pour(40);
  server_->Poll(0);
  pour(20);
  TestClient admin(server_->port());
  admin.Send(1, kRconAuth, kPassword);
  pour(20);
  std::optional<RconPacket> verdict;
  // 60 ahead of the admin, a share of them (16) leaving a second.
  for (int round = 0; round < 30 && !verdict; ++round) {
    server_->Poll(10);
    verdict = admin.TryRead();
    Advance(std::chrono::milliseconds(250));
    pour(20);
  }
  EXPECT_EQ(verdict, (RconPacket{1, kRconAuthResponse, ""}));
  ExpectEcho(admin, 2, "tw.reload");
}

// Admin tools keep their connection open between commands: a logged-in peer is never timed out
// while idle, but one that leaves a packet half-sent is closed after the partial-packet timeout.
TEST_F(RconServerTest, LoggedInPeerTimesOutOnlyOnAHalfSentPacket) {
  auto idle = LoggedInClient(1);
  auto stalled = LoggedInClient(2);
  stalled->SendRaw(EncodeRconPacket({3, kRconExecCommand, "tw.reload"}).substr(0, 7));
  for (int i = 0; i < 5; ++i) server_->Poll(10);
  Advance(options_.partial_packet_timeout - std::chrono::milliseconds(1));
  server_->Poll(0);
  EXPECT_FALSE(stalled->IsClosed());
  Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(stalled->WaitClosed(*server_));
  Advance(std::chrono::hours(24));
  ExpectEcho(*idle, 4, "still logged in");
}

// With the slots for peers that have not logged in all taken, a newcomer evicts the oldest of
// them, never a logged-in admin; with every slot held by admins, newcomers are refused.
TEST_F(RconServerTest, NewcomerEvictsTheOldestPeerNotLoggedIn) {
  RconServerOptions options;
  options.max_connections = 3;
  options.max_pending_logins = 2;
  Start(std::move(options));
  auto resident = LoggedInClient(1);
  TestClient oldest(server_->port());
  ASSERT_TRUE(PollUntil([&] { return server_->connection_count() == 2; }));
  Advance(std::chrono::seconds(1));
  TestClient younger(server_->port());
  ASSERT_TRUE(PollUntil([&] { return server_->connection_count() == 3; }));
  TestClient newcomer(server_->port());
  EXPECT_TRUE(oldest.WaitClosed(*server_));
  EXPECT_EQ(newcomer.Login(*server_, kPassword, 2), std::optional<std::int32_t>(2));
  EXPECT_FALSE(younger.IsClosed());
  ExpectEcho(*resident, 3, "kept");
  ExpectEcho(newcomer, 4, "in");
}

// Each failed login lengthens the wait of the next login from loopback, whatever 127.x address it
// comes from: 250 ms after one failure, doubling up to the cap. The answer comes when the wait is
// over on the server's clock, not a moment before, while the server keeps serving a logged-in
// admin; the right password waits as long as a wrong one.
TEST_F(RconServerTest, FailedLoginsDelayTheNextAnswerUpToTheCap) {
  auto resident = LoggedInClient(1);
  const std::vector<std::chrono::milliseconds> waits = {
      std::chrono::milliseconds(0),    std::chrono::milliseconds(250),
      std::chrono::milliseconds(500),  std::chrono::milliseconds(1000),
      std::chrono::milliseconds(2000), std::chrono::milliseconds(4000),
      std::chrono::milliseconds(4000)};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    const bool last = i + 1 == waits.size();
    const std::string from = "127.0.0." + std::to_string(2 + i);
    TestClient peer(server_->port(), from.c_str());
    peer.Send(5, kRconAuth, last ? kPassword : "guess");
    if (waits[i] > std::chrono::milliseconds(0)) {
      ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 1; })) << from;
      ExpectEcho(*resident, 10 + static_cast<std::int32_t>(i), "served meanwhile");
      Advance(waits[i] - std::chrono::milliseconds(1));
      server_->Poll(0);
      EXPECT_FALSE(peer.TryRead().has_value()) << from;
      EXPECT_FALSE(peer.IsClosed()) << from;
      Advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(peer.ReadLoginReply(*server_),
              std::optional<std::int32_t>(last ? 5 : kRconAuthFailedId))
        << from;
    if (last) {
      ExpectEcho(peer, 6, "in");
    } else {
      EXPECT_TRUE(peer.WaitClosed(*server_)) << from;
    }
  }
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                          [](const std::string& line) {
                            return line.find("delays every login from loopback by 4 s") !=
                                   std::string::npos;
                          }),
            1);
}

// While guessers from as many loopback addresses wait for their answers at the cap, one in every
// slot for logins but one, the admin's login from yet another one is answered with success when
// the cap is over, and a logged-in admin is served all along.
TEST_F(RconServerTest, AdminGetsInWithinTheCapWhileGuessersWait) {
  StartWithLoginSlots(16);
  const std::size_t slots = options_.max_pending_logins;
  auto resident = LoggedInClient(1);
  FailLogins(5);
  const auto cap = options_.login_limits.delay_cap;
  std::vector<std::unique_ptr<TestClient>> guessers;
  for (std::size_t i = 0; i + 1 < slots; ++i) {
    const std::string from = "127.0.0." + std::to_string(10 + i);
    guessers.push_back(std::make_unique<TestClient>(server_->port(), from.c_str()));
    guessers.back()->Send(5, kRconAuth, "guess" + std::to_string(i));
  }
  TestClient admin(server_->port(), "127.0.0.1");
  admin.Send(7, kRconAuth, kPassword);
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == slots; }));
  ExpectEcho(*resident, 2, "served meanwhile");
  Advance(cap - std::chrono::milliseconds(1));
  server_->Poll(0);
  EXPECT_FALSE(admin.TryRead().has_value());
  Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(admin.ReadWithin(*server_, 20), (RconPacket{7, kRconAuthResponse, ""}));
  ExpectEcho(admin, 8, "in");
  for (auto& guesser : guessers) {
    EXPECT_EQ(guesser->ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
    EXPECT_TRUE(guesser->WaitClosed(*server_));
  }
}

// A guesser with three times as many connections as there are slots for logins (4 here), spread
// over as many loopback addresses as slots, each guessing again as soon as it has its answer, gets
// at most one answer per slot per delay in a minute of the server's clock (and one more for each
// of the delays shorter than the cap that led up to it), yet is slowed down rather than refused:
// its guesses keep being answered.
TEST_F(RconServerTest, GuessesFromManyConnectionsGetOneAnswerPerSlotAndDelay) {
  StartWithLoginSlots(4);
  const auto slots = static_cast<int>(options_.max_pending_logins);
  const LoginThrottle::Limits& limits = options_.login_limits;
  const auto minute = std::chrono::minutes(1);
  int next = 0;
  const auto guess = [&](std::unique_ptr<TestClient>& guesser) {
    const std::string from = "127.0.0." + std::to_string(1 + next++ % slots);
    guesser = std::make_unique<TestClient>(server_->port(), from.c_str());
    guesser->Send(5, kRconAuth, "guess");
  };
  std::vector<std::unique_ptr<TestClient>> guessers(3 * slots);
  for (auto& guesser : guessers) guess(guesser);
  int answered = 0;
  // The clock moves a quarter of the cap at a time; a guess sent again is taken in before it moves,
  // so each slot is held all the time, as by a guesser that never pauses.
  for (const auto end = now_ + minute; now_ < end; Advance(limits.delay_cap / 4)) {
    server_->Poll(0);
    for (auto& guesser : guessers) {
      if (const std::optional<RconPacket> reply = guesser->TryRead()) {
        EXPECT_EQ(reply->id, kRconAuthFailedId);
        ++answered;
      }
      if (guesser->IsClosed()) guess(guesser);
    }
    server_->Poll(0);
  }
  int shorter_delays = 1;  // the first guess, answered at once
  for (auto delay = limits.first_delay; delay < limits.delay_cap; delay *= 2) ++shorter_delays;
  const auto caps = static_cast<int>(minute / limits.delay_cap);
  EXPECT_LE(answered, slots * (caps + 1) + shorter_delays);
  EXPECT_GE(answered, slots * caps / 2);
}

// With every slot for connections not logged in held by a login that waits for its answer, a
// newcomer is not let in to evict one: it waits in the backlog and comes in when the first answer
// frees a slot, then waits its own delay. An idle connection is still evicted.
TEST_F(RconServerTest, WaitingLoginsKeepTheirSlots) {
  RconServerOptions options;
  options.max_pending_logins = 2;
  Start(std::move(options));
  FailLogins(5);
  const auto cap = options_.login_limits.delay_cap;
  TestClient idle(server_->port());
  TestClient first(server_->port(), "127.0.0.2");
  first.Send(1, kRconAuth, "guess");
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 1; }));
  Advance(std::chrono::seconds(1));  // the idle connection has had its second
  TestClient second(server_->port(), "127.0.0.3");
  second.Send(2, kRconAuth, "guess");
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 2; }));
  EXPECT_TRUE(idle.WaitClosed(*server_));
  TestClient admin(server_->port());
  admin.Send(3, kRconAuth, kPassword);
  for (int i = 0; i < 10; ++i) server_->Poll(10);
  EXPECT_EQ(server_->connection_count(), 2u);
  EXPECT_FALSE(admin.IsClosed());
  Advance(cap);
  EXPECT_EQ(first.ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
  EXPECT_EQ(second.ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 1; }));
  Advance(cap);
  EXPECT_EQ(admin.ReadLoginReply(*server_), std::optional<std::int32_t>(3));
  ExpectEcho(admin, 4, "in");
}

// With every other slot held by waiting logins, connections that have not sent their login yet
// are not pushed out by the next newcomer at once: they keep their slots for a second, so a
// client that writes its login a moment after connecting still gets in; after that second, an
// idle one is evicted.
TEST_F(RconServerTest, NewestIdleConnectionsKeepTheirSlotsForASecond) {
  StartWithLoginSlots(6);
  const std::size_t slots = options_.max_pending_logins;
  FailLogins(5);
  std::vector<std::unique_ptr<TestClient>> guessers;
  for (std::size_t i = 0; i + 2 < slots; ++i) {
    const std::string from = "127.0.0." + std::to_string(10 + i);
    guessers.push_back(std::make_unique<TestClient>(server_->port(), from.c_str()));
    guessers.back()->Send(5, kRconAuth, "guess");
  }
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == slots - 2; }));
  TestClient late(server_->port());
  TestClient silent(server_->port());
  ASSERT_TRUE(PollUntil([&] { return server_->connection_count() == slots; }));
  TestClient newcomer(server_->port(), "127.0.0.40");
  newcomer.Send(6, kRconAuth, "guess");
  for (int i = 0; i < 10; ++i) server_->Poll(10);
  EXPECT_EQ(server_->connection_count(), slots);
  late.Send(7, kRconAuth, kPassword);
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == slots - 1; }));
  Advance(std::chrono::milliseconds(999));
  for (int i = 0; i < 10; ++i) server_->Poll(10);
  EXPECT_FALSE(silent.IsClosed());
  Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(silent.WaitClosed(*server_));
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == slots; }));
  Advance(options_.login_limits.delay_cap);
  EXPECT_EQ(late.ReadLoginReply(*server_), std::optional<std::int32_t>(7));
  EXPECT_EQ(newcomer.ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
}

struct BurstCase {
  const char* name;
  int closed;                 // send a wrong login and close their socket at once
  int open;                   // send a wrong login and wait for the answer
  int half_closed;            // send a wrong login, end their side and wait for the answer
  int closed_after_more = 0;  // send a wrong login and 70 KiB of commands, then close at once
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class RconBurstTest : public RconServerTest, public testing::WithParamInterface<BurstCase> {};

// A burst of guesses from loopback, at the cap, mixed in a fixed shuffled order, then the admin's
// login. A guess whose peer closed its socket holds nothing: it is dropped as soon as it is read,
// without the server's clock moving, and counted as abandoned, even when more was sent behind it
// than the server holds for after the answer. Guessers still there, whether
// they only ended their side or not, hold their slots (16 here, fewer than most rows' guessers)
// and get their answers, and the admin's answer comes after one cap for every slot's worth of
// them and the admin, not a moment before, however many closed ones came first.
TEST_P(RconBurstTest, OnlyGuessersStillThereDelayTheAdmin) {
  StartWithLoginSlots(16);
  const BurstCase& burst = GetParam();
  FailLogins(5);
  const std::uint64_t delayed_before = server_->counts().delayed_logins;
  std::vector<int> kinds;
  kinds.insert(kinds.end(), burst.closed, 0);
  kinds.insert(kinds.end(), burst.open, 1);
  kinds.insert(kinds.end(), burst.half_closed, 2);
  kinds.insert(kinds.end(), burst.closed_after_more, 3);
  std::shuffle(kinds.begin(), kinds.end(), std::mt19937(7));
  std::string more;
  while (more.size() < 70 * 1024) {
    more += EncodeRconPacket({6, kRconExecCommand, std::string(kRconMaxBodySize, 'c')});
  }
  std::vector<std::unique_ptr<TestClient>> waiting;
  for (const int kind : kinds) {
    auto guesser = std::make_unique<TestClient>(server_->port());
    guesser->Send(5, kRconAuth, "guess");
    if (kind == 3) guesser->SendRaw(more);
    if (kind == 0 || kind == 3) {
      guesser->CloseNow();
      continue;
    }
    if (kind == 2) guesser->FinishSending();
    waiting.push_back(std::move(guesser));
  }
  TestClient admin(server_->port());
  admin.Send(9, kRconAuth, kPassword);

  const std::size_t slots = options_.max_pending_logins;
  const std::size_t live = waiting.size() + 1;  // the admin's login too
  const std::size_t rounds = (live + slots - 1) / slots;
  const auto cap = options_.login_limits.delay_cap;
  std::size_t answered = 0;
  for (std::size_t round = 1; round <= rounds; ++round) {
    // Everything the server can take at this time of its clock: the next logins of peers still
    // there fill the slots, and the closed ones among and before them are gone.
    const std::size_t next = std::min(slots, live - answered);
    // Taken in the order they came: the closed ones before the last of those logins.
    std::uint64_t closed_before = 0;
    for (std::size_t i = 0, seen = 0; i < kinds.size() && seen < answered + next; ++i) {
      if (kinds[i] == 0 || kinds[i] == 3) {
        ++closed_before;
      } else {
        ++seen;
      }
    }
    // Each Poll takes in up to 64 and finds out about those it sent the start of an answer, so a
    // few dozen polls do; the bound is for a loaded machine, where resets may come a Poll later.
    const auto settled = [&] {
      return server_->delayed_login_count() == next && server_->connection_count() == next &&
             server_->counts().abandoned_logins == closed_before;
    };
    ASSERT_TRUE(PollUntil(settled, 2000))
        << "round " << round << ": " << server_->delayed_login_count() << " waiting logins, "
        << server_->connection_count() << " connections, " << server_->counts().abandoned_logins
        << " abandoned";
    Advance(cap - std::chrono::milliseconds(1));
    server_->Poll(0);
    EXPECT_FALSE(admin.TryRead().has_value()) << "round " << round;
    Advance(std::chrono::milliseconds(1));
    server_->Poll(0);  // answers this round's logins
    answered += next;
  }
  EXPECT_EQ(admin.ReadWithin(*server_, 20), (RconPacket{9, kRconAuthResponse, ""}));
  ExpectEcho(admin, 10, "in");
  EXPECT_EQ(server_->counts().abandoned_logins,
            static_cast<std::uint64_t>(burst.closed + burst.closed_after_more));
  EXPECT_EQ(server_->counts().delayed_logins - delayed_before, kinds.size() + 1);
  for (auto& guesser : waiting) {
    EXPECT_EQ(guesser->ReadLoginReply(*server_), std::optional<std::int32_t>(kRconAuthFailedId));
    EXPECT_TRUE(guesser->WaitClosed(*server_));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Guessers, RconBurstTest,
    testing::Values(BurstCase{"NoneBeforeTheAdmin", 0, 0, 0}, BurstCase{"Closed300", 300, 0, 0},
                    BurstCase{"Open40", 0, 40, 0}, BurstCase{"Closed300Open20", 300, 20, 0},
                    BurstCase{"Closed100HalfClosed20", 100, 0, 20},
                    BurstCase{"Closed200Open10HalfClosed10", 200, 10, 10},
                    BurstCase{"Closed20AfterMoreOpen10", 0, 10, 0, 20}),
    [](const testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

class RconEvictionTest : public RconServerTest,
                         public testing::WithParamInterface<std::chrono::milliseconds> {};

// Under a flood of connections that never log in, a client that sends its login within a second
// of being taken in is never evicted, however long it pauses within that second and however many
// newcomers press meanwhile; the flood still turns over: connections that have had their second
// without a login make room for newcomers, before and after.
TEST_P(RconEvictionTest, LoginWithinASecondIsNeverEvicted) {
  StartWithLoginSlots(16);  // fewer than the newcomers that press below
  std::vector<std::unique_ptr<TestClient>> flood;
  auto pour = [&](int count) {
    for (int i = 0; i < count; ++i) flood.push_back(std::make_unique<TestClient>(server_->port()));
  };
  const auto slots = static_cast<std::uint64_t>(options_.max_pending_logins);
  pour(static_cast<int>(slots));
  ASSERT_TRUE(PollUntil([&] { return server_->pending_login_count() == slots; }));
  Advance(std::chrono::seconds(1));
  // The admin comes among newcomers that push the first ones out, and is taken in with them.
  pour(8);
  TestClient admin(server_->port());
  pour(20);
  ASSERT_TRUE(PollUntil([&] { return server_->counts().evicted == slots; }));
  const auto pause = GetParam();
  std::chrono::milliseconds paused(0);
  for (int step = 1; step <= 4; ++step) {
    Advance(pause * step / 4 - paused);
    paused = pause * step / 4;
    pour(10);
    for (int i = 0; i < 5; ++i) server_->Poll(10);
  }
  admin.Send(1, kRconAuth, kPassword);
  EXPECT_EQ(admin.ReadWithin(*server_, 20), (RconPacket{1, kRconAuthResponse, ""}));
  EXPECT_EQ(server_->counts().evicted, slots);
  // Once their second is over, the silent ones taken in with the admin make room in turn.
  Advance(std::chrono::seconds(1) - pause);
  ASSERT_TRUE(PollUntil([&] { return server_->counts().evicted == 2 * slots - 1; }));
  ExpectEcho(admin, 2, "still in");
}

INSTANTIATE_TEST_SUITE_P(Pauses, RconEvictionTest,
                         testing::Values(std::chrono::milliseconds(0),
                                         std::chrono::milliseconds(20),
                                         std::chrono::milliseconds(200),
                                         std::chrono::milliseconds(999)),
                         [](const testing::TestParamInfo<std::chrono::milliseconds>& info) {
                           return "Pause" + std::to_string(info.param.count()) + "ms";
                         });

// Requests sent right behind a delayed login wait with it, unread, and are served in order once
// it is answered; a peer that half-closed after them still gets every reply.
TEST_F(RconServerTest, RequestsBehindADelayedLoginAreServedAfterIt) {
  FailLogins(1);
  TestClient client(server_->port());
  client.SendRaw(EncodeRconPacket({1, kRconAuth, kPassword}) +
                 EncodeRconPacket({2, kRconExecCommand, "tw.reload"}) +
                 EncodeRconPacket({3, kRconExecCommand, "status"}));
  client.FinishSending();
  ASSERT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 1; }));
  for (int i = 0; i < 5; ++i) server_->Poll(10);
  EXPECT_TRUE(commands_.empty());
  EXPECT_FALSE(client.TryRead().has_value());
  Advance(options_.login_limits.first_delay);
  EXPECT_EQ(client.Read(*server_), (RconPacket{1, kRconAuthResponse, ""}));
  EXPECT_EQ(client.Read(*server_), (RconPacket{2, kRconResponseValue, "echo:tw.reload"}));
  EXPECT_EQ(client.Read(*server_), (RconPacket{3, kRconResponseValue, "echo:status"}));
  EXPECT_TRUE(client.WaitClosed(*server_));
}

// Once loopback has failed no login for forget_after on the server's clock, its logins are
// answered at once again; a moment before, they still wait.
TEST_F(RconServerTest, QuietSourceIsAnsweredAtOnceAgain) {
  FailLogins(6);  // the last failure counted when it came, a delay cap ago
  Advance(options_.login_limits.forget_after - options_.login_limits.delay_cap -
          std::chrono::milliseconds(1));
  TestClient early(server_->port());
  early.Send(1, kRconAuth, kPassword);
  EXPECT_TRUE(PollUntil([&] { return server_->delayed_login_count() == 1; }));
  Advance(std::chrono::milliseconds(1));
  TestClient admin(server_->port());
  admin.Send(2, kRconAuth, kPassword);
  EXPECT_EQ(admin.ReadWithin(*server_, 20), (RconPacket{2, kRconAuthResponse, ""}));
}

// Requests that came before the peer half-closed its side are all answered, then the
// connection closes (`printf ... | nc -N` sends its requests and half-closes at once).
TEST_F(RconServerTest, RequestsBeforeAHalfCloseAreAnswered) {
  TestClient client(server_->port());
  client.SendRaw(EncodeRconPacket({1, kRconAuth, kPassword}) +
                 EncodeRconPacket({2, kRconExecCommand, "tw.reload"}) +
                 EncodeRconPacket({3, kRconExecCommand, "status"}));
  client.FinishSending();
  EXPECT_EQ(client.Read(*server_), (RconPacket{1, kRconAuthResponse, ""}));
  EXPECT_EQ(client.Read(*server_), (RconPacket{2, kRconResponseValue, "echo:tw.reload"}));
  EXPECT_EQ(client.Read(*server_), (RconPacket{3, kRconResponseValue, "echo:status"}));
  EXPECT_TRUE(client.WaitClosed(*server_));
}

// A reply given later, after the peer half-closed, still reaches it; the connection waits for it.
TEST_F(RconServerTest, LateReplyAfterAHalfCloseIsDelivered) {
  echo_ = false;
  auto client = LoggedInClient(1);
  client->Send(2, kRconExecCommand, "slow");
  client->FinishSending();
  ASSERT_TRUE(PollUntil([&] { return !commands_.empty(); }));
  for (int i = 0; i < 5; ++i) server_->Poll(10);
  EXPECT_EQ(server_->connection_count(), 1u);
  EXPECT_TRUE(server_->Reply(commands_[0].connection, 2, kRconResponseValue, "done"));
  EXPECT_EQ(client->Read(*server_), (RconPacket{2, kRconResponseValue, "done"}));
  EXPECT_TRUE(client->WaitClosed(*server_));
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
}  // namespace sim::rcon
