#include "sim/server/serve.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/platform/signals.h"
#include "sim/rcon/rcon_bridge.h"
#include "sim/rcon/rcon_server.h"
#include "sim/report/cleanup_text.h"
#include "sim/server/console_input.h"
#include "sim/server/example_config.h"
#include "sim/server/reading_checks.h"
#include "sim/server/run_command.h"
#include "sim/server/serve_console.h"
#include "sim/server/status.h"
#include "sim/server/world_life.h"
#include "sim/session/session.h"
#include "sim/text/input_file.h"
#include "src/core/config_rules.h"

namespace sim::server {

namespace {

using ::sim::Game;
using ::sim::Host;
using SteadyClock = std::chrono::steady_clock;

// An RCON password is a line; a larger file is not one.
constexpr std::uint64_t kMaxPasswordFileBytes = std::uint64_t{1} << 20;

// Standard input's descriptor, on every platform.
constexpr int kStdinFd = 0;

// The admin password: the file's first line when a file is named, else the environment. Empty
// when there is none. Throws std::runtime_error when the named file cannot be read.
// The first line of the password file, read as any input file is (a regular file only, never a
// FIFO or a device, and a small one), or else the environment's password.
std::string AdminPassword(const std::optional<std::filesystem::path>& file) {
  if (file) {
    const std::string text =
        text::ReadInputFile(*file, "RCON password file", kMaxPasswordFileBytes);
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  const char* from_env = std::getenv("TARNWICK_RCON_PASSWORD");
  return from_env ? from_env : "";
}

// The running server: what it holds, and its own lines on the console (start-up, what the game
// and the plugin record, the checks, the shutdown). It shows itself to its commands as a
// ServerView.
class Server : public ServerView {
 public:
  explicit Server(const ServeOptions& options) : options_(options) {}

  ExitStatus Run() {
    std::cout << std::unitbuf;
    session_ = std::make_unique<session::Session>(options_.server_dir,
                                                  static_cast<std::int64_t>(std::time(nullptr)));
    const session::ServerFolder& folder = session_->folder();
    std::cout << "Server folder: " << folder.root().string()
              << (folder.temporary() ? " (temporary, removed at exit)" : "") << "\n";
    if (folder.HasConfig()) {
      std::cout << "Keeping the existing " << folder.config_path().string() << "\n";
    } else {
      folder.WriteConfig(std::string(kExampleConfig));
      std::cout << "Wrote the example config to " << folder.config_path().string() << "\n";
    }
    console_ = std::make_unique<ServeConsole>(*this, Game::Get().AddPlayer("Admin", true));

    if (!StartRcon()) return ExitStatus::kFailed;

    LoadPlugin();

    const std::uint64_t seed =
        options_.seed.value_or(static_cast<std::uint64_t>(std::time(nullptr)));
    std::cout << "Population: " << options_.creatures << " creatures, seed " << seed << "\n";
    life_ = std::make_unique<WorldLife>(options_.creatures, seed);
    life_->Populate();
    TakeGameRecords();
    std::cout << "Ready. Type help for the console commands.\n";

    const std::string reason = Loop();
    Shutdown(reason);
    return ExitStatus::kOk;
  }

 private:
  // Loads the plugin through a copy of config.json (see ConfigReading) and checks what it read:
  // on the checks' thread when it loaded, at once when it did not, to say why.
  void LoadPlugin() {
    const session::ServerFolder& folder = session_->folder();
    const std::filesystem::path library = folder.InstallPlugin(options_.plugin_library);
    std::string error;
    session_->OnReload([this](session::Session::Reload reload) { Reloaded(std::move(reload)); });
    session::ConfigReading reading;
    const bool loaded = session_->Load(library.string(), &error, &reading);
    session_->WriteLog(std::cout);  // what the plugin logged while it loaded
    if (loaded) {
      std::cout << "Plugin loaded from " << library.string() << "\n";
      checks_.Submit({"read at load", std::move(reading), true});
      // Shown here when it takes no more than a second, as it does but for a huge file; else
      // when it is done, with the server already running.
      checks_.WaitAll(std::chrono::seconds(1));
      TakeChecks();
    } else {
      // Why, from the very reading the plugin failed on; the server waits for this one check,
      // since it has nothing to serve without the plugin.
      ReadingChecks::Done done = ReadingChecks::Check({"read at load", std::move(reading), true});
      ReleaseDocument(done);  // the plugin holds none
      PrintChecked(done);
      const std::string blocker =
          !done.unopened.empty() ? done.unopened : check::LoadBlocker(done.check);
      std::cout << "The plugin did not load: "
                << (blocker.empty() ? "its attach failed (the lines above say why)" : blocker)
                << "\n  host: " << error
                << "\n  The plugin read config.json through a copy taken as it loaded, in "
                << folder.readings_dir().string()
                << "\n  The server runs on without it; fix config.json and restart.\n";
    }
  }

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
    rcon::RconServerOptions rcon_options;
    rcon_options.password = std::move(password);
    rcon_options.address = "127.0.0.1";
    rcon_options.port = options_.rcon_port;
    rcon_options.login_limits.delay_cap =
        std::chrono::seconds(options_.rcon_login_delay_cap_seconds);
    // Where it listens goes out as the RCON server says it ("RCON listening on ..."), once.
    rcon_options.log = [](std::string_view line) {
      std::cout << (line.rfind("RCON listening on ", 0) == 0 ? "" : "rcon: ") << line << "\n";
    };
    try {
      rcon_ = std::make_unique<rcon::RconServer>(std::move(rcon_options));
    } catch (const std::exception& error) {
      std::cout << "Error: RCON cannot start on 127.0.0.1:" << options_.rcon_port << ": "
                << error.what() << "\n";
      return false;
    }
    bridge_ = std::make_unique<rcon::RconBridge>(*rcon_);
    Host::Get().commands().set_server_rcon(
        [this](std::string_view line) { return console_->AnswerRcon(line); });
    return true;
  }

  std::string Loop() {
    ConsoleInput console(kStdinFd);
    const auto started = SteadyClock::now();
    auto next_second = started + std::chrono::seconds(1);
    while (true) {
      if (const char* stop = platform::StopSignalName()) return stop;
      // A console nobody can read (a full disk, a reader gone, an output closed): the admin
      // would see nothing of what happens, so the server stops and says so on standard error.
      if (!std::cout) return "its console cannot be written";
      if (rcon_) rcon_->Poll(20);
      for (const std::string& line : console.Poll(rcon_ ? 0 : 20)) {
        if (!RunConsoleLine(line)) return "quit";
      }
      if (console.closed()) return "end of input";
      TakeGameRecords();
      TakeChecks();
      if (SteadyClock::now() >= next_second) {
        next_second += std::chrono::seconds(1);
        ++seconds_;
        Frame(seconds_);
      }
    }
  }

  // One line typed on the console; false when it stops the server.
  bool RunConsoleLine(const std::string& line) {
    const ServeConsole::Outcome outcome = console_->RunLine(line, std::cout);
    // The host had it: the plugin's reply and log lines, written after the line that made them.
    if (outcome == ServeConsole::Outcome::kPassed) TakeGameRecords();
    return outcome != ServeConsole::Outcome::kQuit;
  }

  // After each "tw.reload" the host ran (its reply sent): the check of what the plugin read goes
  // to the checks' thread.
  void Reloaded(session::Session::Reload reload) {
    std::string how =
        std::string(session::Session::kReloadCommand) +
        (reload.request_id ? " over RCON (request " + std::to_string(*reload.request_id) + ")"
                           : " on the console") +
        " at " + std::to_string(seconds_) + " s";
    checks_.Submit({std::move(how), std::move(reload.reading), false});
  }

  // The config checks done since the last call, each printed after the plugin's reply it follows.
  void TakeChecks() {
    for (ReadingChecks::Done& done : checks_.TakeDone()) PrintChecked(done);
  }

  // A check of what the plugin read, and the config in force that follows from it: at load the
  // document the plugin read, at a reload the document of a file the plugin accepted; a refused
  // file leaves the plugin with what it held.
  void PrintChecked(ReadingChecks::Done& done) {
    std::cout << (done.at_load ? "Config check of config.json as the plugin read it at load:\n"
                               : "Config check at " + done.how + ":\n");
    if (!done.failed.empty()) {
      std::cout << "  the check could not be made (" << done.failed
                << "); status may show an older config than the plugin holds\n";
      return;
    }
    if (!done.unopened.empty()) std::cout << "  " << done.unopened << "\n";
    check::PrintConfigCheck(done.check, std::cout, "  ");
    if (done.document) {
      // Moved, not copied: the document of a large file is as large as the plugin's.
      ReleaseConfigInForce();
      in_force_ = ConfigInForce{done.at_load ? done.how : "read by " + done.how,
                                std::move(*done.document), std::move(done.check)};
    } else if (!done.at_load && in_force_) {
      std::cout << "  the plugin keeps the config it " << in_force_->since << "\n";
    }
  }

  // The document of a large file goes container by container (the plugin's ReleaseDocument), not
  // by the JSON library's teardown, which first copies each container's children into a list of
  // their own: seconds, and as much memory again, for a list of millions.
  void ReleaseConfigInForce() {
    if (in_force_) tarnwick::ReleaseDocument(in_force_->document);
    in_force_.reset();
  }
  static void ReleaseDocument(ReadingChecks::Done& done) {
    if (done.document) tarnwick::ReleaseDocument(*done.document);
    done.document.reset();
  }

  // One server second on the calendar's clock: life goes on, the host's timer callbacks run, what
  // the game recorded is written, bodies decay and the frame's garbage goes.
  void Frame(std::int64_t seconds) {
    session::SecondSteps steps;
    steps.world = [this] { life_->Step(); };
    steps.records = [this] { TakeGameRecords(); };
    session_->PlaySecond(static_cast<std::int64_t>(std::time(nullptr)), true, steps);
    if (options_.status_every_seconds > 0 && seconds % options_.status_every_seconds == 0) {
      std::cout << CurrentStatusLine() << "\n";
    }
  }

  // The log lines, the culls and the chat since the last call, each written as it came and
  // forgotten, so the server holds none of them however long it runs.
  void TakeGameRecords() {
    session_->WriteLog(std::cout);
    CountCulls(Game::Get().TakeActions(), *life_, culls_);
    for (const ::sim::ChatLine& line : Game::Get().TakeChat()) {
      std::cout << "chat to " << line.player << ": " << line.text << "\n";
    }
  }

  // What the commands see (ServerView).
  std::int64_t uptime_seconds() const override { return seconds_; }
  const WorldLife& life() const override { return *life_; }
  const CullCounts& culls() const override { return culls_; }
  RconCounts rcon() const override {
    RconCounts rcon;
    if (rcon_) {
      rcon.commands = bridge_->commands();
      rcon.connections = rcon_->connection_count();
    }
    return rcon;
  }
  const std::optional<ConfigInForce>& config_in_force() const override { return in_force_; }
  std::size_t checks_running() const override { return checks_.outstanding(); }

  void Shutdown(const std::string& reason) {
    std::cout << "Shutting down (" << reason << ")\n";
    session_->OnReload(nullptr);
    Host::Get().commands().set_server_rcon(nullptr);
    bridge_.reset();
    rcon_.reset();
    // The last checks, when they are done within a second; a longer one is left unfinished, so
    // that a stop is never held up by a large file.
    if (!checks_.WaitAll(std::chrono::seconds(1))) {
      checks_.Abandon();
      abandoned_checks_ = true;
    }
    TakeChecks();
    if (abandoned_checks_) std::cout << "A config check still under way is left unfinished\n";
    const bool unloaded = session_->loaded();
    if (unloaded) {
      session_->Unload();
      std::cout << "Plugin detached and unloaded\n";
    }
    TakeGameRecords();
    session::SessionAudit audit = session_->Audit();
    // A failed attach is no unload: the host's lines at load named what it left.
    if (!unloaded) audit.leftovers.clear();
    report::PrintCleanUp(audit, std::cout);
    session_.reset();
    ReleaseConfigInForce();
  }

  const ServeOptions& options_;
  std::unique_ptr<session::Session> session_;  // first made, last gone
  std::unique_ptr<rcon::RconServer> rcon_;
  std::unique_ptr<rcon::RconBridge> bridge_;
  std::unique_ptr<WorldLife> life_;
  std::unique_ptr<ServeConsole> console_;  // serve's commands; the admin player's console
  CullCounts culls_;
  std::int64_t seconds_ = 0;               // the server's uptime
  std::optional<ConfigInForce> in_force_;  // none: the plugin is not loaded
  // Declared last: destroyed first, waiting for a check under way (which holds none of the
  // above) unless it was abandoned.
  ReadingChecks checks_;
  bool abandoned_checks_ = false;

 public:
  bool abandoned_checks() const { return abandoned_checks_; }
};

}  // namespace

ExitStatus Serve(const ServeOptions& options) {
  platform::CatchStopSignals();
  ExitStatus status = ExitStatus::kFailed;
  bool abandoned = false;
  try {
    Server server(options);
    status = server.Run();
    abandoned = server.abandoned_checks();
    if (!StandardOutputWritten("serve's console")) status = ExitStatus::kFailed;
  } catch (const std::exception& error) {
    std::cout << "Error: " << error.what() << "\n";
    return ExitStatus::kFailed;
  }
  if (abandoned) {
    // A check thread still runs and may use what static destructors would destroy: the process
    // ends here, once everything the server wrote is out.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(ExitCode(status));
  }
  return status;
}

}  // namespace sim::server
