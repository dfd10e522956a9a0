/*
 * Plays a parsed Scenario against a Session and fills a Report. RunScenario sets up the report and
 * the session. Runner::Run then writes config.json, loads the plugin and steps a simulated clock
 * from second 0 to until inclusive. At each second it applies that second's events, ticks the
 * host's command timer every timer_period seconds, collects garbage and closes the second in the
 * report's series. After each step, Absorb drains what the game and the host recorded into the
 * report, so every timeline note carries the second it happened in. At the end the plugin is
 * unloaded if still loaded, and the session's audit is copied into the report.
 */
#include "sim/server/scenario_runner.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/game/game.h"
#include "sim/host/clock.h"
#include "sim/host/host.h"
#include "sim/server/config_check.h"
#include "sim/server/population.h"
#include "sim/server/session.h"
#include "sim/server/widen.h"

namespace tarnwick::sim {

namespace {

using ::sim::Dispatch;
using ::sim::Game;
using ::sim::GameAction;
using ::sim::Host;

// The text of a command's dispatch result in the report; a value outside the three cases also
// reads "unknown".
const char* DispatchName(Dispatch result) {
  switch (result) {
    case Dispatch::kRan:
      return "ran";
    case Dispatch::kUnknown:
      return "unknown";
    case Dispatch::kRefused:
      return "refused";
  }
  return "unknown";
}

// The logger's pattern starts with the real date and time; the report keeps the rest, so that it
// does not change from run to run.
std::string WithoutClockStamp(const std::string& line) {
  // Keeps everything from the first '[' on; a line without one is kept whole. For example,
  // "<stamp> [Tarnwick] ready" becomes "[Tarnwick] ready".
  const auto bracket = line.find('[');
  return bracket == std::string::npos ? line : line.substr(bracket);
}

// Turns line breaks into spaces and cuts text longer than limit to limit - 3 characters plus
// "...". With limit 100, a 150-character text keeps 97. limit must be at least 3.
std::string OneLine(std::string text, std::size_t limit = 100) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (text.size() > limit) text = text.substr(0, limit - 3) + "...";
  return text;
}

// None when the file cannot be opened, as when there is no config.json.
std::optional<std::string> FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with every occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // An empty `from` would match at every position, so the text is returned unchanged.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again: replacing "a" with "aa" in "a" gives "aa" and stops.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Formats "(x, y, z)" with the stream's default float formatting, for timeline notes.
std::string Location(const FVector& v) {
  std::ostringstream out;
  out << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
  return out.str();
}

// Carries one run's state. It keeps references to its arguments and to the session's folder, so it
// must not outlive them.
class Runner {
 public:
  Runner(const Scenario& scenario, Session& session, const RunOptions& options, Report& report)
      : scenario_(scenario),
        session_(session),
        folder_(session.folder()),
        options_(options),
        report_(report) {}

  // The config is written and recorded before the plugin loads. Each branch records one, so
  // configs.front() always exists and describes the file the plugin saw when loading. A --config
  // text wins over the scenario's own.
  void Run() {
    const std::int64_t start = report_.start_time;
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
    // Loading is attempted whatever the config check said; its outcome and error text go into the
    // report.
    const std::filesystem::path library = folder_.InstallPlugin(options_.plugin_library);
    std::string error;
    report_.plugin_loaded = session_.Load(library.string(), &error);
    report_.plugin_error = error;
    // Plugin log lines absorbed right after the load are also kept as the load's log. Only plugin
    // lines are copied; host lines go to host_log.
    const std::size_t lines_before_load = report_.log.size();
    Absorb();
    for (std::size_t i = lines_before_load; i < report_.log.size(); ++i) {
      report_.load_log.push_back(report_.log[i].text);
    }
    if (report_.plugin_loaded) {
      report_.Note(0, "plugin loaded");
    } else {
      // front() is the config record made above, before the load.
      const std::string blocker = LoadBlocker(report_.configs.front().check);
      report_.plugin_headline =
          blocker.empty() ? "its attach failed (the host's and the plugin's lines say why)"
                          : blocker;
      report_.Note(0, "the plugin did NOT load: " + report_.plugin_headline);
    }

    // Events are sorted by second, so one iterator walks them once. Parsing keeps every at within
    // 0..until, so all of them are applied.
    auto next = scenario_.events.begin();
    // Inclusive: an until of 10 gives 11 simulated seconds, 0 through 10.
    for (now_ = 0; now_ <= scenario_.until; ++now_) {
      ::sim::ClockSet(start + now_);
      for (; next != scenario_.events.end() && next->at == now_; ++next) {
        // Absorbs after each event, so its effects are noted before the next event runs.
        Apply(*next);
        Absorb();
      }
      // Ticks after that second's events. A period of 5 with an until of 12 ticks at 0, 5 and 10,
      // three ticks in all.
      if (now_ % scenario_.timer_period == 0) {
        Host::Get().commands().Tick();
        ++report_.ticks;
        Absorb();
      }
      Game::Get().CollectGarbage();
      report_.series.EndOfSecond(now_);
    }
    // The loop left now_ at until + 1; the final unload and its notes belong to the last second.
    now_ = scenario_.until;
    // Skipped when an unload event already ran or the load failed.
    if (session_.loaded()) Unload();
    Absorb();

    // Audited after the unload, so the audit reflects what the plugin left behind.
    SessionAudit audit = session_.Audit();
    report_.live_blocks = audit.live_blocks;
    report_.live_bytes = audit.live_bytes;
    report_.allocator_misuse = std::move(audit.allocator_misuse);
    report_.member_misuse = std::move(audit.member_misuse);
    // The report names what the run's unload left behind; a failed attach is no unload (the
    // host's log names what it left).
    if (report_.unloaded_at) report_.leftovers = std::move(audit.leftovers);
  }

 private:
  // Sets unloaded_at, which decides whether Run reports leftovers.
  void Unload() {
    session_.Unload();
    report_.unloaded_at = now_;
    report_.Note(now_, "plugin unloaded");
  }

  // Takes what the game and the host recorded since the last call into the report.
  void Absorb() {
    // Generated creatures are summed into one note per call, so a populate of up to ten million
    // creatures adds one timeline line rather than one per creature.
    std::size_t populated_destroyed = 0;
    std::size_t populated_killed = 0;
    for (const GameAction& action : Game::Get().TakeActions()) {
      // Only kills and destroys are read here; other kinds are skipped.
      if (action.kind != GameAction::kSuicide && action.kind != GameAction::kDestroy) continue;
      const bool destroyed = action.kind == GameAction::kDestroy;
      CreatureRecord* record = report_.Find(action.subject);
      // Unknown means no report record has that name.
      if (!record) {
        report_.Note(now_, "the plugin culled an unknown creature \"" + action.subject + "\"");
        continue;
      }
      // Only the first cull changes a creature's fate and the series; a later cull of a generated
      // creature is still counted below.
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
      report_.Note(now_, std::to_string(populated_destroyed + populated_killed) +
                             " generated creatures culled by Tarnwick (" +
                             std::to_string(populated_destroyed) + " destroyed, " +
                             std::to_string(populated_killed) + " killed)");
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
      // A line belongs to the plugin when, once the stamp is removed, it begins with "[Tarnwick]".
      // The raw line is kept alongside the cleaned one.
      const bool plugin = text.rfind("[Tarnwick]", 0) == 0;
      (plugin ? report_.log : report_.host_log).push_back({now_, text, line});
      report_.Note(now_, std::string(plugin ? "plugin log: " : "host log: ") + OneLine(text, 160));
    }
  }

  // Checks config.json as it stands now and records it in the report and the timeline.
  void RecordConfig(const std::string& origin) {
    // Taken at now_, so the record shows the file as it stood at that second; a missing file
    // leaves text empty.
    ConfigRecord record;
    record.at = now_;
    record.origin = origin;
    record.text = FileText(folder_.config_path());
    record.check = CheckConfigFile(folder_.config_path());
    report_.Note(now_, "config.json (" + origin + "): " + OneLine(VerdictLine(record.check), 200) +
                           " (see Config files)");
    report_.configs.push_back(std::move(record));
  }

  // Null when no record has that name or the game no longer resolves its weak pointer. The cast
  // relies on records naming only creatures.
  APrimalDinoCharacter* Creature(const std::string& name) {
    CreatureRecord* record = report_.Find(name);
    if (!record) return nullptr;
    UObject* object = Game::Get().Resolve(record->weak);
    return object ? static_cast<APrimalDinoCharacter*>(object) : nullptr;
  }

  // The creature, or null after noting in the timeline that the event found it gone.
  APrimalDinoCharacter* LiveCreature(const std::string& name, const Event& event) {
    APrimalDinoCharacter* dino = Creature(name);
    if (!dino) report_.Note(now_, event.verb + " " + name + ": skipped, the creature is gone");
    return dino;
  }

  // The class path is passed to the game as UTF-16; the record keeps the original text and an id
  // from the report.
  void Spawn(const SpawnAction& a) {
    ::sim::CreatureSpec spec;
    spec.name = a.name;
    if (a.class_path) spec.class_path = Utf8ToUtf16(*a.class_path);
    spec.team = a.team;
    spec.baby = a.baby;
    spec.lays_eggs = a.lays_eggs;
    spec.location = a.location;
    CreatureRecord record;
    record.name = a.name;
    record.class_path = a.class_path;
    record.class_id = report_.ClassId(a.class_path);
    record.team = a.team;
    record.baby = a.baby;
    record.lays_eggs = a.lays_eggs;
    record.spawned_at = now_;
    report_.Note(now_, "spawn " + a.name + " (" + DescribeCreature(record) + ")");
    AddAndBeginPlay(spec, std::move(record));
  }

  // The index entry points at the position the record is about to take. The record is in place
  // before BeginPlay runs, so a cull that BeginPlay triggers can be matched by Absorb.
  void AddAndBeginPlay(const ::sim::CreatureSpec& spec, CreatureRecord record) {
    APrimalDinoCharacter* dino = Game::Get().Spawn(spec);
    record.weak = Game::Get().WeakOf(dino);
    report_.series.Added(KindOf(record.team, record.baby));
    report_.creature_index.emplace(record.name, report_.creatures.size());
    report_.creatures.push_back(std::move(record));
    Game::Get().BeginPlay(dino);
  }

  void Populate(const Event& event, const PopulateAction& a) {
    // The generator starts from the event's seed, which defaults to 1.
    Random random(a.seed);
    std::size_t babies = 0, wild = 0, layers = 0;
    // Generated names are unique per event: event 3 makes populate3-0, populate3-1 and so on.
    const std::string prefix = "populate" + std::to_string(event.index) + "-";
    // Reserved once, because a large count would otherwise grow the vector many times.
    report_.creatures.reserve(report_.creatures.size() + static_cast<std::size_t>(a.count));
    // Class ids are looked up once per class; GenerateCreature reports the class it chose through
    // `which`, an index into a.classes.
    std::vector<std::uint32_t> class_ids;
    for (const std::string& class_path : a.classes)
      class_ids.push_back(report_.ClassId(class_path));
    for (std::int64_t i = 0; i < a.count; ++i) {
      std::size_t which = 0;
      ::sim::CreatureSpec spec = GenerateCreature(random, a, prefix + std::to_string(i), &which);
      CreatureRecord record;
      record.name = spec.name;
      record.class_id = class_ids[which];
      record.team = spec.team;
      record.baby = spec.baby;
      record.lays_eggs = spec.lays_eggs;
      record.populated = true;
      record.spawned_at = now_;
      babies += spec.baby;
      wild += spec.team == kWildTeam;
      layers += spec.lays_eggs;
      AddAndBeginPlay(spec, std::move(record));
    }
    report_.Note(now_, "populate: " + std::to_string(a.count) + " creatures (" +
                           std::to_string(babies) + " babies, " + std::to_string(wild) + " wild, " +
                           std::to_string(layers) + " egg-layers), seed " + std::to_string(a.seed));
  }

  void Mate(const Event& event, const MateAction& a) {
    APrimalDinoCharacter* dino = nullptr;
    APrimalDinoCharacter* mate = nullptr;
    // A named creature that is gone ends the event without a mating record. An unnamed one stays
    // null, and the game is called with null.
    if (a.creature && !(dino = LiveCreature(*a.creature, event))) return;
    if (a.mate && !(mate = LiveCreature(*a.mate, event))) return;
    Absorb();  // so that only this call's record is looked at below
    Game::Get().Mate(dino, mate);
    bool ran = false;
    // actions() is read without draining, so the next Absorb still handles these actions. ran is
    // true if any record says the mating proceeded.
    for (const GameAction& action : Game::Get().actions()) {
      ran = ran || action.kind == GameAction::kMatingRan;
    }
    const std::string creature = a.creature.value_or("");
    const std::string partner = a.mate.value_or("");
    report_.matings.push_back({now_, creature, partner, ran});
    report_.series.Mated(now_, ran);
    report_.Note(now_, "mating " + (creature.empty() ? "(none)" : creature) + " + " +
                           (partner.empty() ? "(none)" : partner) + ": " +
                           (ran ? "proceeded" : "REFUSED by Tarnwick"));
  }

  void Console(const ConsoleAction& a) {
    AShooterPlayerController* player = nullptr;
    if (a.player) {
      // There is one player per name, made on first use and reused. admin is reset from each
      // event, so the same player can gain or lose admin between commands.
      auto& slot = players_[*a.player];
      if (!slot) slot = Game::Get().AddPlayer(*a.player, a.admin);
      slot->admin = a.admin;
      player = slot;
    }
    // A null player sends the command as the server console.
    const Dispatch result = Host::Get().commands().Console(player, a.command);
    const std::string who =
        a.player ? *a.player + (a.admin ? " (admin)" : " (not an admin)") : "the server console";
    report_.commands.push_back(
        {now_, "console", a.command, a.player.value_or(""), DispatchName(result)});
    report_.Note(now_, "console \"" + a.command + "\" from " + who + ": " + DispatchName(result));
  }

  void Rcon(const RconAction& a) {
    // One RCON connection is opened on the first rcon event and shared by all later ones.
    if (!rcon_) rcon_ = Game::Get().OpenRconConnection("rcon");
    const Dispatch result = Host::Get().commands().Rcon(rcon_, a.id, a.command);
    report_.commands.push_back({now_, "rcon", a.command, "", DispatchName(result)});
    report_.Note(now_, "RCON \"" + a.command + "\" (request " + std::to_string(a.id) +
                           "): " + DispatchName(result));
  }

  void Apply(const Event& event) {
    // The event's comment goes into the timeline before anything the event causes.
    if (!event.comment.empty()) report_.Note(now_, "-- " + event.comment);
    Game& game = Game::Get();
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, SpawnAction>) {
            Spawn(a);
          } else if constexpr (std::is_same_v<A, NamedAction>) {
            ApplyNamed(event, a.name);
          } else if constexpr (std::is_same_v<A, SetAction>) {
            // LiveCreature found the creature, so a record with that name exists.
            APrimalDinoCharacter* dino = LiveCreature(a.name, event);
            if (!dino) return;
            CreatureRecord* record = report_.Find(a.name);
            // Takes the kind before the change, so the series can move the creature from one kind
            // to the other. A dead or culled creature's record still changes, but the series does
            // not.
            const CreatureKind was = KindOf(record->team, record->baby);
            std::string what;
            if (a.team) {
              // The team is written straight onto the creature's TargetingTeam.
              dino->TargetingTeam = *a.team;
              record->team = *a.team;
              what += " team " + std::to_string(*a.team);
            }
            if (a.baby) {
              game.SetBaby(dino, *a.baby);
              record->baby = *a.baby;
              what += *a.baby ? " baby" : " adult";
            }
            if (a.location) {
              game.SetLocation(dino, *a.location);
              what += " at " + Location(*a.location);
            }
            if (record->fate == Fate::kAlive) {
              report_.series.Changed(was, KindOf(record->team, record->baby));
            }
            report_.Note(now_, a.name + " is now" + what);
          } else if constexpr (std::is_same_v<A, DropItemAction>) {
            ::sim::DroppedItemSpec spec;
            spec.name = a.name;
            spec.location = a.location;
            spec.has_item = a.has_item;
            spec.egg = a.egg;
            if (a.hatches) spec.hatches = Utf8ToUtf16(*a.hatches);
            // Kept as a weak pointer by name, so that remove_item can tell when the item is
            // already gone.
            items_[a.name] = game.WeakOf(game.Drop(spec));
            // For example, has_item and egg both true with no hatches reads "an egg that hatches
            // nothing".
            const std::string kind = !a.has_item ? "an empty dropped item"
                                     : !a.egg    ? "a dropped item (not an egg)"
                                     : a.hatches ? "a fertile egg"
                                                 : "an egg that hatches nothing";
            report_.Note(now_,
                         "item " + a.name + " dropped: " + kind + " at " + Location(a.location));
          } else if constexpr (std::is_same_v<A, MateAction>) {
            Mate(event, a);
          } else if constexpr (std::is_same_v<A, ConsoleAction>) {
            Console(a);
          } else if constexpr (std::is_same_v<A, RconAction>) {
            Rcon(a);
          } else if constexpr (std::is_same_v<A, WriteConfigAction>) {
            folder_.WriteConfig(a.text);
            RecordConfig("written by " + event.verb);
          } else if constexpr (std::is_same_v<A, RemoveConfigAction>) {
            folder_.RemoveConfig();
            RecordConfig("removed by remove_config");
          } else if constexpr (std::is_same_v<A, UnloadAction>) {
            // A second unload, or one after a failed load, is noted and skipped.
            if (session_.loaded()) {
              Unload();
            } else {
              report_.Note(now_, "unload: skipped, the plugin is not loaded");
            }
          } else if constexpr (std::is_same_v<A, PopulateAction>) {
            Populate(event, a);
          }
        },
        event.action);
  }

  // A living creature leaves by the scenario's hand.
  void Gone(CreatureRecord& record, Fate fate) {
    // Unlike a cull in Absorb, this departure is one the scenario caused.
    record.fate = fate;
    record.fate_at = now_;
    report_.series.Gone(KindOf(record.team, record.baby));
  }

  void ApplyNamed(const Event& event, const std::string& name) {
    Game& game = Game::Get();
    if (event.verb == "remove_item") {
      // CheckNames ensures the name was dropped earlier; a null result means the game no longer
      // has the item.
      UObject* item = game.Resolve(items_[name]);
      if (!item) {
        report_.Note(now_, "remove_item " + name + ": skipped, the item is gone");
        return;
      }
      game.DestroyActor(static_cast<AActor*>(item));
      report_.Note(now_, "item " + name + " removed");
      return;
    }
    APrimalDinoCharacter* dino = LiveCreature(name, event);
    if (!dino) return;
    CreatureRecord* record = report_.Find(name);
    // begin_play is sent again to a creature that is already in play.
    if (event.verb == "begin_play") {
      game.BeginPlay(dino);
      report_.Note(now_, name + " begins play again");
    } else if (event.verb == "die") {
      game.Kill(dino);
      // A creature already culled or dead keeps its first fate; the game call still runs.
      if (record->fate == Fate::kAlive) Gone(*record, Fate::kDied);
      report_.Note(now_, name + " dies");
    } else if (event.verb == "destroy") {
      game.DestroyActor(dino);
      // A creature that already died keeps how and when it died.
      if (record->fate == Fate::kAlive) Gone(*record, Fate::kDestroyed);
      report_.Note(now_, name + " is removed from the world");
    }
  }

  const Scenario& scenario_;
  Session& session_;
  const ServerFolder& folder_;
  const RunOptions& options_;
  Report& report_;
  std::int64_t now_ = 0;
  // Null until the first rcon event.
  RCONClientConnection* rcon_ = nullptr;
  // Players by name, created by console events.
  std::map<std::string, AShooterPlayerController*> players_;
  // Dropped items by name, for remove_item.
  std::map<std::string, FWeakObjectPtr> items_;
};

}  // namespace

// Wall time is measured around the whole run, setup included, with a steady clock. The start time
// comes from the scenario, or else from options.now.
Report RunScenario(const Scenario& scenario, const RunOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  Report report;
  report.scenario = options.scenario_name;
  report.description = scenario.description;
  report.start_time = scenario.start_time.value_or(options.now);
  // The session owns the server folder; the report records as server_dir_removed whether that
  // folder is temporary.
  Session session(options.server_dir, report.start_time);
  report.server_dir = session.folder().root().string();
  report.server_dir_removed = session.folder().temporary();
  report.until = scenario.until;
  report.timer_period = scenario.timer_period;
  // The series is sized for the run before the first second is played.
  report.series.Start(scenario.until);
  Runner(scenario, session, options, report).Run();
  report.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

}  // namespace tarnwick::sim
