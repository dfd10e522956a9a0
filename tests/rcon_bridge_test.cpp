// The RCON server joined to the simulated host and the real plugin library, over loopback.
#include "sim/rcon/rcon_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "sim/host/commands.h"
#include "sim/rcon/rcon_server.h"
#include "tests/support/rcon_test_client.h"
#include "tests/support/sim_test.h"

namespace sim::rcon {
namespace {

constexpr char kPassword[] = "Tw-bridge-51e0";

class RconBridgeTest : public tw_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteConfig(R"({"IntervalToKill": 60})");
    ASSERT_TRUE(LoadPlugin()) << load_error();
    RconServerOptions options;
    options.password = kPassword;
    server_.emplace(std::move(options));
    bridge_.emplace(*server_);
  }

  void TearDown() override {
    bridge_.reset();
    server_.reset();
    game().CollectGarbage();
    SimTest::TearDown();
  }

  std::optional<RconServer> server_;
  std::optional<RconBridge> bridge_;
};

// A connection that ran a command leaves nothing in the game once it is closed: after many
// connect / login / "tw.reload" / close cycles the game holds as many objects as before the
// first, and the allocator's account balances (TearDown).
TEST_F(RconBridgeTest, ClosedConnectionsLeaveNothingBehind) {
  game().CollectGarbage();
  const std::size_t objects = game().object_count();
  for (std::int32_t cycle = 1; cycle <= 300; ++cycle) {
    TestClient client(server_->port());
    ASSERT_EQ(client.Login(*server_, kPassword, 1), std::optional<std::int32_t>(1));
    client.Send(cycle + 1, kRconExecCommand, "tw.reload");
    ASSERT_EQ(client.Read(*server_),
              (RconPacket{cycle + 1, kRconResponseValue, "Tarnwick: Reloaded config"}));
    client.CloseNow();
    for (int i = 0; i < 100 && server_->connection_count() > 0; ++i) server_->Poll(10);
    ASSERT_EQ(server_->connection_count(), 0u);
    game().CollectGarbage();  // as the server's next frame does
    ASSERT_EQ(game().object_count(), objects) << "after cycle " << cycle;
  }
  EXPECT_EQ(bridge_->commands(), 300u);
}

// Replies still find their peers while others come and go: a command from a connection opened
// after several closed ones gets its own reply, not one meant for a closed peer.
TEST_F(RconBridgeTest, RepliesReachTheirPeerAfterOthersClosed) {
  TestClient resident(server_->port());
  ASSERT_EQ(resident.Login(*server_, kPassword, 1), std::optional<std::int32_t>(1));
  for (std::int32_t i = 0; i < 3; ++i) {
    TestClient passing(server_->port());
    ASSERT_EQ(passing.Login(*server_, kPassword, 2), std::optional<std::int32_t>(2));
    passing.Send(10 + i, kRconExecCommand, "tw.reload");
    EXPECT_EQ(passing.Read(*server_)->id, 10 + i);
  }
  resident.Send(20, kRconExecCommand, "no.such.command");
  EXPECT_EQ(resident.Read(*server_),
            (RconPacket{20, kRconResponseValue, std::string(RconBridge::kUnknownReply)}));
  resident.Send(21, kRconExecCommand, "tw.reload");
  EXPECT_EQ(resident.Read(*server_),
            (RconPacket{21, kRconResponseValue, "Tarnwick: Reloaded config"}));
}

// A command no plugin registered gets exactly one answer, with its id: "Unknown command" when the
// server has no command of that name either (none given, or it declines the line), else the
// server's own answer, one that says the server does not know the command too. The answer to
// the next request comes next.
TEST_F(RconBridgeTest, EachUnknownCommandGetsOneAnswer) {
  struct ServerCase {
    const char* label;
    ::sim::Commands::ServerRcon server;
    std::string answer;
  };
  using Reply = std::optional<::sim::Commands::ServerReply>;
  const ServerCase cases[] = {
      {"no server commands", nullptr, std::string(RconBridge::kUnknownReply)},
      {"server declines", [](std::string_view) -> Reply { return std::nullopt; },
       std::string(RconBridge::kUnknownReply)},
      {"server does not know it",
       [](std::string_view) -> Reply {
         return ::sim::Commands::ServerReply{"no such", false};
       },
       "no such"},
      {"server answers",
       [](std::string_view) -> Reply { return ::sim::Commands::ServerReply{"ok"}; }, "ok"},
  };
  TestClient client(server_->port());
  ASSERT_EQ(client.Login(*server_, kPassword, 1), std::optional<std::int32_t>(1));
  std::int32_t id = 10;
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.label);
    host().commands().set_server_rcon(c.server);
    client.Send(id, kRconExecCommand, "no.such.command");
    EXPECT_EQ(client.Read(*server_), (RconPacket{id, kRconResponseValue, c.answer}));
    client.Send(id + 1, kRconExecCommand, "tw.reload");
    EXPECT_EQ(client.Read(*server_),
              (RconPacket{id + 1, kRconResponseValue, "Tarnwick: Reloaded config"}));
    id += 2;
  }
  host().commands().set_server_rcon(nullptr);
}

}  // namespace
}  // namespace sim::rcon
