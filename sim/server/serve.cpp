#include "sim/server/serve.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "sim/game/game.h"
#include "sim/host/clock.h"
#include "sim/host/host.h"
#include "sim/platform/signals.h"
#include "sim/server/config_check.h"
#include "sim/server/console_input.h"
#include "sim/server/example_config.h"
#include "sim/server/rcon_bridge.h"
#include "sim/server/rcon_server.h"
#include "sim/server/session.h"
#include "sim/server/status.h"
#include "sim/server/world_life.h"

namespace sim::server {

namespace {

using ::sim::Game;
using ::sim::Host;
using SteadyClock = std::chrono::steady_clock;

// Standard input's descriptor, on every platform.
constexpr int kStdinFd = 0;

// The admin password: the file's first line when a file is named, else the environment. Empty
// when there is none. Throws std::runtime_error when the named file cannot be read.
std::string AdminPassword(const std::optional<std::filesystem::path>& file) {
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the RCON password file " + file->string());
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
  }
  const char* from_env = std::getenv("TARNWICK_RCON_PASSWORD");
  return from_env ? from_env : "";
}

class Server {
 public:
  explicit Server(const ServeOptions& options) : options_(options) {}

  int Run() {
    std::cout << std::unitbuf;
    session_ = std::make_unique<Session>(options_.server_dir,
                                         static_cast<std::int64_t>(std::time(nullptr)),
                                         /*log_to_stdout=*/true);
    const ServerFolder& folder = session_->folder();
    std::cout << "Server folder: " << folder.root().string()
              << (folder.temporary() ? " (temporary, removed at exit)" : "") << "\n";
    if (folder.HasConfig()) {
      std::cout << "Keeping the existing " << folder.config_path().string() << "\n";
    } else {
      folder.WriteConfig(std::string(kExampleConfig));
      std::cout << "Wrote the example config to " << folder.config_path().string() << "\n";
    }
    const ConfigCheck config_check = CheckConfigFile(folder.config_path());
    std::cout << "Config check of config.json:\n";
    PrintConfigCheck(config_check, std::cout, "  ");

    admin_ = Game::Get().AddPlayer("Admin", true);

    if (!StartRcon()) return 1;

    const std::filesystem::path library = folder.InstallPlugin(options_.plugin_library);
    std::string error;
    if (session_->Load(library.string(), &error)) {
      std::cout << "Plugin loaded from " << library.string() << "\n";
    } else {
      const std::string blocker = LoadBlocker(config_check);
      std::cout << "The plugin did not load: "
                << (blocker.empty() ? "its attach failed (the lines above say why)" : blocker)
                << "\n  host: " << error
                << "\n  The server runs on without it; fix config.json and restart.\n";
    }

    const std::uint64_t seed =
        options_.seed.value_or(static_cast<std::uint64_t>(std::time(nullptr)));
    std::cout << "Population: " << options_.creatures << " creatures, seed " << seed << "\n";
    life_ = std::make_unique<WorldLife>(options_.creatures, seed);
    life_->Populate();
    TakeGameRecords();
    std::cout << "Ready. Console commands as the local admin (e.g. tw.reload), \"status\", "
                 "\"quit\".\n";

    const std::string reason = Loop();
    Shutdown(reason);
    return 0;
  }

 private:
  bool StartRcon() {
    std::string password;
    try {
      password = AdminPassword(options_.rcon_password_file);
    } catch (const std::exception& error) {
      std::cout << "Error: " << error.what() << "\n";
      return false;
    }
    if (password.empty()) {
      std::cout << "RCON off: no admin password (set TARNWICK_RCON_PASSWORD or use "
                   "--rcon-password-file)\n";
      return true;
    }
    RconServerOptions rcon_options;
    rcon_options.password = std::move(password);
    rcon_options.address = "127.0.0.1";
    rcon_options.port = options_.rcon_port;
    rcon_options.login_limits.delay_cap =
        std::chrono::seconds(options_.rcon_login_delay_cap_seconds);
    rcon_options.log = [](std::string_view line) { std::cout << "rcon: " << line << "\n"; };
    try {
      rcon_ = std::make_unique<RconServer>(std::move(rcon_options));
    } catch (const std::exception& error) {
      std::cout << "Error: RCON cannot start on 127.0.0.1:" << options_.rcon_port << ": "
                << error.what() << "\n";
      return false;
    }
    bridge_ = std::make_unique<RconBridge>(*rcon_);
    std::cout << "RCON listening on 127.0.0.1:" << rcon_->port() << "\n";
    return true;
  }

  std::string Loop() {
    ConsoleInput console(kStdinFd);
    const auto started = SteadyClock::now();
    auto next_second = started + std::chrono::seconds(1);
    std::int64_t seconds = 0;
    while (true) {
      if (const char* stop = platform::StopSignalName()) return stop;
      if (rcon_) rcon_->Poll(20);
      for (const std::string& line : console.Poll(rcon_ ? 0 : 20)) {
        if (line == "quit" || line == "exit") return "quit";
        RunConsoleLine(line, seconds);
      }
      if (console.closed()) return "end of input";
      TakeGameRecords();
      if (SteadyClock::now() >= next_second) {
        next_second += std::chrono::seconds(1);
        ++seconds;
        Frame(seconds);
      }
    }
  }

  void RunConsoleLine(const std::string& line, std::int64_t seconds) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    if (line == "status") {
      PrintStatus(seconds);
      return;
    }
    const ::sim::Dispatch result = Host::Get().commands().Console(admin_, line);
    if (result == ::sim::Dispatch::kUnknown) std::cout << "Unknown command: " << line << "\n";
    TakeGameRecords();
  }

  // One server second: life goes on, the host's timer callbacks run, the frame's garbage goes.
  void Frame(std::int64_t seconds) {
    ::sim::ClockSet(static_cast<std::int64_t>(std::time(nullptr)));
    life_->Step(seconds);
    Host::Get().commands().Tick();
    TakeGameRecords();
    Game::Get().CollectGarbage();
    if (options_.status_every_seconds > 0 && seconds % options_.status_every_seconds == 0) {
      PrintStatus(seconds);
    }
  }

  void TakeGameRecords() {
    CountCulls(Game::Get().TakeActions(), culls_);
    for (const ::sim::ChatLine& line : Game::Get().TakeChat()) {
      std::cout << "chat to " << line.player << ": " << line.text << "\n";
    }
  }

  void PrintStatus(std::int64_t seconds) {
    RconCounts rcon;
    if (rcon_) {
      rcon.commands = bridge_->commands();
      rcon.connections = rcon_->connection_count();
    }
    std::cout << StatusLine(seconds, life_->Count(), culls_, rcon, Game::Get().object_count())
              << "\n";
  }

  void Shutdown(const std::string& reason) {
    std::cout << "Shutting down (" << reason << ")\n";
    bridge_.reset();
    rcon_.reset();
    if (session_->loaded()) {
      session_->Unload();
      std::cout << "Plugin detached and unloaded\n";
      for (const auto& line : session_->leftovers()) std::cout << "  left behind: " << line << "\n";
    }
    TakeGameRecords();
    const SessionAudit audit = session_->Audit();
    std::cout << "Allocator after unload: " << audit.live_blocks << " live blocks ("
              << audit.live_bytes << " bytes), " << audit.allocator_misuse.size() << " misuses, "
              << audit.member_misuse.size() << " game member misuses\n";
    for (const auto& line : audit.allocator_misuse) std::cout << "  misuse: " << line << "\n";
    for (const auto& line : audit.member_misuse) {
      std::cout << "  game member misuse: " << line << "\n";
    }
    session_.reset();
  }

  const ServeOptions& options_;
  std::unique_ptr<Session> session_;  // first made, last gone
  std::unique_ptr<RconServer> rcon_;
  std::unique_ptr<RconBridge> bridge_;
  std::unique_ptr<WorldLife> life_;
  AShooterPlayerController* admin_ = nullptr;
  CullCounts culls_;
};

}  // namespace

int Serve(const ServeOptions& options) {
  platform::CatchStopSignals();
  try {
    return Server(options).Run();
  } catch (const std::exception& error) {
    std::cout << "Error: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace sim::server
