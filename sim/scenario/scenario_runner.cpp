#include "sim/scenario/scenario_runner.h"

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/scenario/reading_check.h"
#include "sim/scenario/scenario_stage.h"
#include "sim/session/session.h"
#include "sim/text/number_text.h"

namespace sim::server {

namespace {

using ::sim::Game;
using ::sim::GameAction;
using ::sim::Host;

// The logger's pattern starts with the real date and time; the report keeps the rest, so that it
// does not change from run to run.
std::string WithoutClockStamp(const std::string& line) {
  const auto bracket = line.find('[');
  return bracket == std::string::npos ? line : line.substr(bracket);
}

// `text` on one line. With a limit, a longer text is cut at the last blank that keeps it within
// the limit, with "..."; a log line is never cut (the timeline shows it whole).
std::string OneLine(std::string text, std::size_t limit = std::string::npos) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (text.size() <= limit) return text;
  std::size_t cut = text.rfind(' ', limit - 3);
  if (cut == std::string::npos || cut == 0) cut = limit - 3;
  return text.substr(0, cut) + "...";
}

std::optional<std::string> FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with every occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class Runner : public ScenarioStage {
 public:
  Runner(const Scenario& scenario, Session& session, const RunOptions& options, Report& report)
      : scenario_(scenario),
        session_(session),
        folder_(session.folder()),
        options_(options),
        report_(report) {}

  void Run() {
    session_.OnReload([this](Session::Reload reload) { reloads_.push_back(std::move(reload)); });
    // Each check of the plugin resolves its creature's weak reference first: the game's record of
    // it tells the report what the creature was at its check.
    Game::Get().set_record_weak_resolves(true);
    AddClasses();
    WriteConfig();
    LoadPlugin();
    PlaySeconds();
    now_ = scenario_.until;
    if (session_.loaded()) Unload();
    Absorb();
    session_.OnReload(nullptr);

    report_.audit = session_.Audit();
    // The report names what the run's unload left behind; a failed attach is no unload (the
    // host's log names what it left).
    if (!report_.unloaded_at) report_.audit.leftovers.clear();
  }

 private:
  // Every class the scenario names, before anything runs: a class's label depends on the others,
  // and the timeline writes it from the first spawn on.
  void AddClasses() {
    for (const Event& event : scenario_.events) {
      if (const auto* spawn = std::get_if<SpawnAction>(&event.action)) {
        report_.ClassId(spawn->class_path);
      } else if (const auto* populate = std::get_if<PopulateAction>(&event.action)) {
        for (const std::string& path : populate->classes) report_.ClassId(path);
      }
    }
  }

  // config.json as the run begins: --config's, the scenario's, or what the folder holds.
  void WriteConfig() {
    if (options_.config_text) {
      folder_.WriteConfig(*options_.config_text);
      RecordConfig(options_.config_origin +
                   (scenario_.config_text ? " (in place of the scenario's own config)" : ""));
    } else if (scenario_.config_text) {
      folder_.WriteConfig(*scenario_.config_text);
      RecordConfig("the scenario's config");
    } else {
      RecordConfig(folder_.HasConfig() ? "the file already in the server folder"
                                       : "none: the scenario gives no config");
    }
  }

  void LoadPlugin() {
    const std::filesystem::path library = folder_.InstallPlugin(options_.plugin_library);
    std::string error;
    report_.plugin_loaded = session_.Load(library.string(), &error);
    report_.plugin_error = error;
    const std::size_t lines_before_load = report_.log.size();
    Absorb();
    for (std::size_t i = lines_before_load; i < report_.log.size(); ++i) {
      report_.load_log.push_back(report_.log[i].text);
    }
    if (report_.plugin_loaded) {
      report_.Note(0, "plugin loaded");
    } else {
      const std::string blocker = LoadBlocker(report_.configs.front().check);
      report_.plugin_headline =
          blocker.empty() ? "its attach failed (the host's and the plugin's lines say why)"
                          : blocker;
      report_.Note(0, "the plugin did NOT load: " + report_.plugin_headline);
    }
  }

  // Every second of the scenario, played by the session: the scenario's events of the second,
  // then (in a second that ticks) the host's timer callbacks and what they made happen.
  void PlaySeconds() {
    auto next = scenario_.events.begin();
    SecondSteps steps;
    steps.world = [&] {
      for (; next != scenario_.events.end() && next->at == now_; ++next) {
        StopIfAsked();
        Apply(*next);
        Absorb();
        CheckAfterReloads();
      }
    };
    steps.records = [&] {
      ++report_.ticks;
      Absorb();
    };
    for (now_ = 0; now_ <= scenario_.until; ++now_) {
      StopIfAsked();
      session_.PlaySecond(report_.start_time + now_, now_ % scenario_.timer_period == 0, steps);
      report_.series.EndOfSecond(now_);
    }
  }

  void StopIfAsked() const {
    if (!options_.stop_asked) return;
    if (const char* by = options_.stop_asked()) throw RunStopped(by, now_);
  }

  std::int64_t now() const override { return now_; }
  Report& report() override { return report_; }
  const ServerFolder& folder() const override { return folder_; }

  bool UnloadPlugin() override {
    if (!session_.loaded()) return false;
    Unload();
    return true;
  }

  void Unload() {
    session_.Unload();
    report_.unloaded_at = now_;
    report_.Note(now_, "plugin unloaded");
  }

  // Takes what the game and the host recorded since the last call into the report.
  void Absorb() override {
    std::size_t populated_destroyed = 0;
    std::size_t populated_killed = 0;
    for (const GameAction& action : Game::Get().TakeActions()) {
      if (action.kind == GameAction::kWeakResolved) {
        SawChecked(action.subject);
        continue;
      }
      if (action.kind != GameAction::kSuicide && action.kind != GameAction::kDestroy) continue;
      const bool destroyed = action.kind == GameAction::kDestroy;
      CreatureRecord* record = report_.Find(action.subject);
      if (!record) {
        report_.Note(now_, "the plugin culled an unknown creature \"" + action.subject + "\"");
        continue;
      }
      if (record->fate == Fate::kAlive) {
        record->fate = destroyed ? Fate::kCulledDestroyed : Fate::kCulledKilled;
        record->fate_at = now_;
        report_.series.Culled(now_, KindOf(record->team, record->baby), destroyed);
      }
      if (record->populated) {
        ++(destroyed ? populated_destroyed : populated_killed);
      } else {
        report_.Note(now_, record->name + " culled by Tarnwick: " +
                               (destroyed ? "destroyed (removed from the world)"
                                          : "killed (the body stays)"));
      }
    }
    if (populated_destroyed + populated_killed > 0) {
      report_.Note(now_, Counted(static_cast<std::int64_t>(populated_destroyed + populated_killed),
                                 "generated creature") +
                             " culled by Tarnwick (" + WithThousands(populated_destroyed) +
                             " destroyed, " + WithThousands(populated_killed) + " killed)");
    }
    for (const ::sim::ChatLine& line : Game::Get().TakeChat()) {
      report_.chat.push_back({now_, line.player, line.text, line.color});
      report_.Note(now_, "chat to " + line.player + ": " + line.text);
    }
    for (const ::sim::RconReply& reply : Game::Get().TakeRconReplies()) {
      report_.rcon_replies.push_back({now_, reply.id, reply.type, reply.body});
      report_.Note(now_, "RCON reply (request " + std::to_string(reply.id) + "): " + reply.body);
    }
    for (const std::string& line : Host::Get().recording().TakeLines()) {
      // The server folder is a fresh temporary one in most runs: named alike, the report stays
      // the same from run to run and machine to machine.
      const std::string text =
          Replaced(WithoutClockStamp(line), folder_.root().string(), "<server folder>");
      const bool plugin = text.rfind("[Tarnwick]", 0) == 0;
      (plugin ? report_.log : report_.host_log).push_back({now_, text, line});
      // Whole: the end of a line is often what matters ("... (repeated 1999 times since last
      // logged)", the last of the problems found at load).
      report_.Note(now_, std::string(plugin ? "plugin log: " : "host log: ") + OneLine(text));
    }
  }

  // A cull check found the creature: what it is now, between the host's timer callbacks and the
  // next event, is what the check saw.
  void SawChecked(const std::string& name) {
    CreatureRecord* record = report_.Find(name);
    if (!record) return;
    record->checked = {now_, record->team, static_cast<std::uint32_t>(report_.configs.size()),
                       record->baby, record->fate != Fate::kAlive};
  }

  bool plugin_loaded() const override { return session_.loaded(); }

  // Checks config.json as it stands now and records it in the report and the timeline.
  void RecordConfig(const std::string& origin) override {
    RecordConfigCheck(origin, std::nullopt, session_.TakeReading());
  }

  // The config check after each "tw.reload" that ran in the event just applied, recorded after
  // the plugin's reply: what the plugin made of the file at that reload, from the very bytes it
  // read.
  void CheckAfterReloads() {
    for (Session::Reload& reload : std::exchange(reloads_, {})) {
      RecordConfigCheck("checked at " + std::string(Session::kReloadCommand) +
                            (reload.channel == "rcon" ? " over RCON" : " on the console"),
                        reload.channel, std::move(reload.reading));
    }
  }

  // A text the same as the one recorded last is held once, and its check made once: a scenario
  // that reloads a large file a thousand times costs the file once.
  void RecordConfigCheck(const std::string& origin, std::optional<std::string> reload,
                         const ConfigReading& reading) {
    ConfigRecord record;
    record.at = now_;
    record.origin = origin;
    record.reload = std::move(reload);
    if (reading.found() == ConfigReading::Found::kFile) {
      std::optional<std::string> text = FileText(reading.file());
      if (text && last_text_ && *text == *last_text_) {
        record.text = last_text_;
      } else if (text) {
        record.text = std::make_shared<const std::string>(std::move(*text));
      }
    }
    if (record.text && record.text == last_text_) {
      record.check = last_check_;
    } else {
      record.check = CheckReading(reading, known_classes_);
      last_text_ = record.text;
      last_check_ = record.check;
    }
    report_.Note(now_, "config.json (" + origin + "): " + OneLine(VerdictLine(record.check), 200) +
                           " (see Config files)");
    report_.configs.push_back(std::move(record));
  }

  APrimalDinoCharacter* Creature(const std::string& name) {
    CreatureRecord* record = report_.Find(name);
    if (!record) return nullptr;
    UObject* object = Game::Get().Resolve(record->weak);
    return object ? static_cast<APrimalDinoCharacter*>(object) : nullptr;
  }

  APrimalDinoCharacter* LiveCreature(const std::string& name, std::string_view verb) override {
    APrimalDinoCharacter* dino = Creature(name);
    if (!dino) {
      report_.Note(now_, std::string(verb) + " " + name + ": skipped, the creature is gone");
    }
    return dino;
  }

  void AddAndBeginPlay(const ::sim::CreatureSpec& spec, CreatureRecord record) override {
    APrimalDinoCharacter* dino = Game::Get().Spawn(spec);
    record.weak = Game::Get().WeakOf(dino);
    report_.series.Added(KindOf(record.team, record.baby));
    report_.creature_index.emplace(record.name, report_.creatures.size());
    report_.creatures.push_back(std::move(record));
    Game::Get().BeginPlay(dino);
  }

  void Apply(const Event& event) {
    if (!event.comment.empty()) report_.Note(now_, "-- " + event.comment);
    std::visit([&](const auto& action) { action.Run(*this, event); }, event.action);
  }

  // A living creature leaves by the scenario's hand.
  void Gone(CreatureRecord& record, Fate fate) override {
    record.fate = fate;
    record.fate_at = now_;
    report_.series.Gone(KindOf(record.team, record.baby));
  }

  FWeakObjectPtr& Item(const std::string& name) override { return items_[name]; }

  AShooterPlayerController* Player(const std::string& name, bool admin) override {
    AShooterPlayerController*& player = players_[name];
    if (!player) player = Game::Get().AddPlayer(name, admin);
    player->admin = admin;
    return player;
  }

  RCONClientConnection* RconConnection() override {
    if (!rcon_) rcon_ = Game::Get().OpenRconConnection("rcon");
    return rcon_;
  }

  const Scenario& scenario_;
  Session& session_;
  const ServerFolder& folder_;
  const RunOptions& options_;
  Report& report_;
  std::int64_t now_ = 0;
  RCONClientConnection* rcon_ = nullptr;
  std::map<std::string, AShooterPlayerController*> players_;
  std::map<std::string, FWeakObjectPtr> items_;
  // The reloads that ran and are not recorded yet.
  std::vector<Session::Reload> reloads_;
  // The classes the config lint may take IgnoreDinos corrections from: the scenario's.
  const std::vector<std::string> known_classes_ = ClassesKnownTo(scenario_);
  // The text recorded last (none: no file) and its check.
  std::shared_ptr<const std::string> last_text_;
  ConfigCheck last_check_;
};

}  // namespace

Report RunScenario(const Scenario& scenario, const RunOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  Report report;
  report.scenario = options.scenario_name;
  report.description = scenario.description;
  report.start_time = scenario.start_time.value_or(options.now);
  Session session(options.server_dir, report.start_time);
  report.server_dir = session.folder().root().string();
  report.server_dir_removed = session.folder().temporary();
  report.until = scenario.until;
  report.timer_period = scenario.timer_period;
  report.series.Start(scenario.until);
  Runner(scenario, session, options, report).Run();
  report.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

}  // namespace sim::server
