#include "sim/session/session.h"

#include <exception>
#include <iostream>
#include <utility>

#include "sim/game/game.h"
#include "sim/host/clock.h"
#include "sim/host/host.h"

namespace sim::server {

namespace {

using ::sim::Game;
using ::sim::Host;

// Runs one teardown step; a failure is reported and the steps after it still run.
template <typename Step>
void TeardownStep(const char* what, Step step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    std::cerr << "simulated session: " << what << " failed at teardown: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "simulated session: " << what << " failed at teardown\n";
  }
}

}  // namespace

Session::Session(const std::optional<std::filesystem::path>& server_dir, std::int64_t start_time,
                 Remains remains)
    : folder_(server_dir), remains_(remains) {
  Host::Get().Reset(folder_.root().string());
  Game::Get().Reset();
  ::sim::ClockSet(start_time);
}

Session::~Session() {
  TeardownStep("unloading the plugin", [this] { loader_.Unload(); });
  TeardownStep("resetting the host", [this] { Host::Get().Reset(folder_.root().string()); });
  // An open log file keeps the folder on Windows.
  TeardownStep("closing the logs", [] { Host::Get().CloseLogs(); });
  TeardownStep("resetting the game", [] { Game::Get().Reset(); });
}

void Session::OnReload(std::function<void(const Reload& reload)> reloaded) {
  if (!reloaded) {
    Host::Get().commands().set_call_observers(nullptr, nullptr);
    return;
  }
  Host::Get().commands().set_call_observers(
      nullptr, [reloaded = std::move(reloaded)](const ::sim::Commands::Call& call) {
        if (call.name == kReloadCommand) reloaded({std::string(call.channel), call.request_id});
      });
}

std::size_t Session::WriteLog(std::ostream& out) {
  const std::vector<std::string> lines = Host::Get().recording().TakeLines();
  for (const std::string& line : lines) out << line << "\n";
  return lines.size();
}

void Session::PlaySecond(std::int64_t clock, bool tick, const SecondSteps& steps) {
  ::sim::ClockSet(clock);
  if (steps.world) steps.world();
  if (tick) {
    Host::Get().commands().Tick();
    if (steps.records) steps.records();
  }
  if (remains_ == Remains::kDecayAndCollect) {
    Game& game = Game::Get();
    game.DecayBodies();
    game.CollectGarbage();
  }
}

SessionAudit Session::Audit() {
  loader_.Unload();
  Game& game = Game::Get();
  game.CollectGarbage();
  SessionAudit audit;
  audit.live_blocks = game.allocator().LiveBlocks();
  audit.live_bytes = game.allocator().LiveBytes();
  audit.allocator_misuse = game.allocator().Misuse();
  audit.member_misuse = game.members().Misuse();
  audit.leftovers = loader_.leftovers();
  return audit;
}

}  // namespace sim::server
