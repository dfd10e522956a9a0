#include "sim/scenario/scenario_runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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

namespace sim::scenario {

using report::ConfigRecord;
using report::CreatureRecord;
using report::Fate;
using report::KindOf;
using report::Report;

using session::ConfigReading;
using session::SecondSteps;
using session::ServerFolder;
using session::Session;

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

// The event and the position in it of a generated creature's name, "populate<event>-<i>", as
// PopulateAction names them (decimal, no leading zeros); nothing for any other name.
std::optional<std::pair<std::size_t, std::size_t>> PopulatedName(std::string_view name) {
  constexpr std::string_view kPrefix = "populate";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto number = [&name](std::size_t* value) {
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), *value);
    const auto digits = static_cast<std::size_t>(end - name.data());
    if (error != std::errc() || digits == 0 || (digits > 1 && name.front() == '0')) return false;
    name.remove_prefix(digits);
    return true;
  };
  std::size_t event = 0;
  std::size_t position = 0;
  if (!number(&event) || name.empty() || name.front() != '-') return std::nullopt;
  name.remove_prefix(1);
  if (!number(&position) || !name.empty()) return std::nullopt;
  return std::make_pair(event, position);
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
    const SightSink sight_sink(*this);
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
      const std::string blocker = check::LoadBlocker(report_.configs.front().check);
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

  // What the game does to creatures comes to the run as it happens (a tick can check and cull
  // millions): each check that finds its creature, and each cull, as the record of the creature,
  // kept in order and taken into the report by Absorb as the game's own records were. No creature
  // record is added while a tick runs, so it is the record a later look-up would find. The game
  // keeps its other records until Absorb.
  // 8 bytes: a tick that checks a million creatures keeps 1.3 million of them until Absorb. A
  // scenario holds at most kMaxScenarioCreatures creatures, so an index fits 32 bits.
  struct Sight {
    std::uint32_t record;  // kUnknown: a creature of no record, its name in unknown_culls_
    GameAction::Kind kind;
  };
  static constexpr std::uint32_t kUnknown = static_cast<std::uint32_t>(-1);
  static_assert(kMaxScenarioCreatures < std::int64_t{kUnknown});
  bool TakeSight(const GameAction& action) {
    const bool cull = action.kind == GameAction::kSuicide || action.kind == GameAction::kDestroy;
    if (!cull && action.kind != GameAction::kWeakResolved) return false;
    const CreatureRecord* record = FindCreature(action.subject);
    if (!record && !cull) return true;  // a check found a creature the report does not know
    if (!record) unknown_culls_.push_back(action.subject);
    sights_.push_back(
        {record ? static_cast<std::uint32_t>(record - report_.creatures.data()) : kUnknown,
         action.kind});
    return true;
  }
  // The game hands its checks and culls to TakeSight while the run lasts.
  class SightSink {
   public:
    explicit SightSink(Runner& runner) {
      Game::Get().set_action_sink(
          [&runner](const GameAction& action) { return runner.TakeSight(action); });
    }
    ~SightSink() { Game::Get().set_action_sink(nullptr); }
    SightSink(const SightSink&) = delete;
    SightSink& operator=(const SightSink&) = delete;
  };

  // Takes what the game and the host recorded since the last call into the report.
  void Absorb() override {
    std::size_t populated_destroyed = 0;
    std::size_t populated_killed = 0;
    Game::Get().TakeActions();  // none of them a check or a cull: TakeSight took those
    std::size_t unknown = 0;
    for (const Sight& sight : sights_) {
      if (sight.kind == GameAction::kWeakResolved) {
        SawChecked(report_.creatures[sight.record]);
        continue;
      }
      const bool destroyed = sight.kind == GameAction::kDestroy;
      if (sight.record == kUnknown) {
        report_.Note(now_,
                     "the plugin culled an unknown creature \"" + unknown_culls_[unknown++] + "\"");
        continue;
      }
      CreatureRecord* record = &report_.creatures[sight.record];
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
    sights_.clear();
    unknown_culls_.clear();
    if (populated_destroyed + populated_killed > 0) {
      report_.Note(now_,
                   text::Counted(static_cast<std::int64_t>(populated_destroyed + populated_killed),
                                 "generated creature") +
                       " culled by Tarnwick (" + text::WithThousands(populated_destroyed) +
                       " destroyed, " + text::WithThousands(populated_killed) + " killed)");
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
  void SawChecked(CreatureRecord& record) {
    record.checked = {now_, record.team, static_cast<std::uint32_t>(report_.configs.size()),
                      record.baby, record.fate != Fate::kAlive};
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
    report_.Note(now_, "config.json (" + origin + "): " +
                           OneLine(check::VerdictLine(record.check), 200) + " (see Config files)");
    report_.configs.push_back(std::move(record));
  }

  CreatureRecord* FindCreature(const std::string& name) override {
    CreatureRecord* named = report_.Find(name);
    const auto populated = PopulatedName(name);
    if (!populated) return named;
    const auto range = std::lower_bound(
        populated_.begin(), populated_.end(), populated->first,
        [](const PopulatedRange& r, std::size_t event) { return r.event < event; });
    if (range == populated_.end() || range->event != populated->first ||
        populated->second >= range->count) {
      return named;
    }
    const std::size_t index = range->first + populated->second;
    if (named && named < &report_.creatures[index]) return named;
    return &report_.creatures[index];
  }

  APrimalDinoCharacter* Creature(const std::string& name) {
    CreatureRecord* record = FindCreature(name);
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
    if (!record.populated || !AddPopulated(spec.name, report_.creatures.size())) {
      report_.creature_index.emplace(spec.name, report_.creatures.size());
    }
    report_.creatures.push_back(std::move(record));
    Game::Get().BeginPlay(dino);
  }

  // A generated creature's record takes no entry in the report's index of names: its name says
  // where it is. False, and nothing noted, for a name or a place that does not follow on.
  bool AddPopulated(const std::string& name, std::size_t index) {
    const auto populated = PopulatedName(name);
    if (!populated) return false;
    const auto [event, position] = *populated;
    if (position == 0 && (populated_.empty() || populated_.back().event < event)) {
      populated_.push_back({event, index, 0});
    }
    if (populated_.empty()) return false;
    PopulatedRange& range = populated_.back();
    if (range.event != event || range.count != position || range.first + position != index) {
      return false;
    }
    ++range.count;
    return true;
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
  check::ConfigCheck last_check_;
  // The records of each populate event's creatures, in the order of the events: a million
  // generated names would cost the index of names a hundred megabytes.
  struct PopulatedRange {
    std::size_t event;  // its index in the scenario
    std::size_t first;  // the record of "populate<event>-0"
    std::size_t count;
  };
  std::vector<PopulatedRange> populated_;
  // Since the last Absorb, in order. A deque: a million of them grow it without a copy of them
  // all (a vector held the old and the new storage at once, 25 MB at the peak of a run).
  std::deque<Sight> sights_;
  std::vector<std::string> unknown_culls_;  // the names of those of kUnknown, in order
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

}  // namespace sim::scenario
