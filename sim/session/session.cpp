/*
 * Sets up and tears down one simulated session around the process-wide host and game, and routes
 * plugin loads and reload commands through a Reader that copies config.json for the plugin to
 * read. Reader::Take copies the file into the readings folder and points the host's current
 * directory there. Reader::Read points it back, moves the copy to a numbered file and hands it
 * over, so each Take is meant to be followed by one Read. Load and the two reload observers wrap
 * the plugin's call between that pair. Teardown runs each step in its own guard.
 */
#include "sim/session/session.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "sim/game/game.h"
#include "sim/host/clock.h"
#include "sim/host/host.h"

namespace sim::session {

namespace {

namespace fs = std::filesystem;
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
    // Catching everything here lets the noexcept wrapper never end in std::terminate, which an
    // escaping exception would cause inside the destructor.
    std::cerr << "simulated session: " << what << " failed at teardown\n";
  }
}

}  // namespace

// Members are built in declaration order, so folder_ exists before Host::Reset is given its root,
// and reader_, which holds a reference to folder_, is built after it.
Session::Session(const std::optional<std::filesystem::path>& server_dir, std::int64_t start_time,
                 Remains remains)
    : folder_(server_dir), remains_(remains) {
  Host::Get().Reset(folder_.root().string());
  Game::Get().Reset();
  ::sim::ClockSet(start_time);
}

// The plugin is unloaded first, so that it detaches while host and game still hold their session
// state; folder_, a member, outlives every step here.
Session::~Session() {
  TeardownStep("unloading the plugin", [this] { loader_.Unload(); });
  TeardownStep("removing the copies of config.json", [this] {
    std::error_code ignored;
    // The error_code overload keeps a missing readings folder from throwing.
    fs::remove_all(folder_.readings_dir(), ignored);
  });
  TeardownStep("resetting the host", [this] { Host::Get().Reset(folder_.root().string()); });
  // An open log file keeps the folder on Windows.
  TeardownStep("closing the logs", [] { Host::Get().CloseLogs(); });
  TeardownStep("resetting the game", [] { Game::Get().Reset(); });
}

void Session::Reader::Take() {
  const fs::path root = folder_.readings_dir();
  // This fixed path under the readings root is where the plugin finds config.json while the host's
  // current directory is that root.
  const fs::path copy = root / "ArkApi" / "Plugins" / "Tarnwick" / "config.json";
  std::error_code ignored;  // a folder that cannot be made fails the copy, which says where
  fs::create_directories(copy.parent_path(), ignored);
  // A Take not yet followed by Read loses its earlier copy here.
  taken_ = ConfigReading::Take(folder_.config_path(), copy);
  // The directory changes only after the copy is in place.
  Host::Get().set_current_dir(root.string());
}

ConfigReading Session::Reader::Read() {
  // The directory is restored first, so the host points back at the root even when the move below
  // fails.
  Host::Get().set_current_dir(folder_.root().string());
  // Out of the plugin's way: the next reading's copy goes where the plugin reads.
  try {
    // The copy leaves the fixed path because the next Take writes to that same path.
    taken_.MoveTo(Numbered());
  } catch (const std::exception& error) {
    taken_ = ConfigReading::Failed(std::string("it could not be set aside for its check (") +
                                   error.what() + ")");
  }
  return std::move(taken_);
}

ConfigReading Session::Reader::Copy() {
  std::error_code ignored;  // a folder that cannot be made fails the copy, which says where
  fs::create_directories(folder_.readings_dir(), ignored);
  return ConfigReading::Take(folder_.config_path(), Numbered());
}

fs::path Session::Reader::Numbered() {
  // Read and Copy share this counter, so names never repeat in a session: reading-1.json, then
  // reading-2.json.
  return folder_.readings_dir() / ("reading-" + std::to_string(++readings_) + ".json");
}

bool Session::Load(const std::string& path, std::string* error, ConfigReading* reading) {
  // Without `reading` there is no copy and no change of directory.
  if (!reading) return loader_.Load(path, error);
  reader_.Take();
  const bool loaded = loader_.Load(path, error);
  *reading = reader_.Read();
  return loaded;
}

void Session::OnReload(std::function<void(Reload reload)> reloaded) {
  if (!reloaded) {
    Host::Get().commands().set_call_observers(nullptr, nullptr);
    return;
  }
  Host::Get().commands().set_call_observers(
      [this](const ::sim::Commands::Call& call) {
        // The first observer takes the copy as the command arrives, the second hands it over once
        // the handler returned; both ignore any other command.
        if (call.name == kReloadCommand) reader_.Take();
      },
      [this, reloaded = std::move(reloaded)](const ::sim::Commands::Call& call) {
        if (call.name != kReloadCommand) return;
        reloaded({std::string(call.channel), call.request_id, reader_.Read()});
      });
}

std::size_t Session::WriteLog(std::ostream& out) {
  // TakeLines empties the recording, so each line is written once.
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
  // Under kKeepUntilAudit nothing is freed here; Audit collects it.
  if (remains_ == Remains::kDecayAndCollect) {
    Game& game = Game::Get();
    game.DecayBodies();
    game.CollectGarbage();
  }
}

SessionAudit Session::Audit() {
  // Unloading first lets the plugin's detach free what it holds before the garbage is collected
  // and the blocks are counted.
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

}  // namespace sim::session
