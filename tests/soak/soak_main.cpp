// tarnwick-soak: the real plugin, loaded by the simulated loader, under a generated population
// over simulated hours. Creatures begin play at a steady rate (wild babies to be culled, spared
// ones, wild adults and tames that live and die, egg-layers that mate beside eggs that are laid
// and decay), the configuration is reloaded from good and bad files in turn on the console and
// over RCON, and the session plays every second as a server would: bodies decay, garbage is
// collected.
//
// Checked as it runs: every wild baby is culled exactly when the interval in force at its
// BeginPlay has passed, in the way the configuration in force at that moment says (a kill or a
// removal); every reload gets the reply its file deserves. At the end: the plugin unloads with
// nothing left behind and the game allocator holds no live block. Resident memory is sampled
// every simulated hour and must not keep growing once the population is steady.
//
//   tarnwick-soak [--creatures N] [--hours H] [--seed S] [--plugin PATH] | --help | --version
//
// Exit status: 0 every check held, 1 a check failed, 2 a usage error.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/game/game.h"
#include "sim/host/clock.h"
#include "sim/host/host.h"
#include "sim/platform/process_memory.h"
#include "sim/session/session.h"

namespace {

constexpr std::int64_t kStart = 1'800'000'000;
constexpr int kReloadEverySeconds = 20 * 60;
constexpr std::u16string_view kDodo =
    u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
constexpr std::u16string_view kRex =
    u"/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C";
constexpr std::u16string_view kParasaur =
    u"/Game/PrimalEarth/Dinos/Para/Para_Character_BP.Para_Character_BP_C";

struct ConfigFile {
  const char* label;
  const char* text;  // null: no file at all
  bool good;
  int interval = 0;
  bool kill = false;        // KillInsteadOfDestroy
  bool spares_rex = false;  // the Rex is in IgnoreDinos
};

const ConfigFile kConfigs[] = {
    {"A", R"({"IntervalToKill": 300, "KillInsteadOfDestroy": false,
              "IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'"],
              "DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 3,
                              "CheckForEggsRange": 1500.0}})",
     true, 300, false, true},
    {"truncated", R"({"IntervalToKill": 5, "KillInsteadOfDestroy": tr)", false},
    {"B", R"({"IntervalToKill": 600, "KillInsteadOfDestroy": true, "IgnoreDinos": [],
              "DroppedEggs": {"LimitDroppedEggCount": false}})",
     true, 600, true, false},
    {"wrong type", R"({"IntervalToKill": 5, "IgnoreDinos": "all"})", false},
    {"C", R"({"IntervalToKill": 120, "DroppedEggs": {"LimitDroppedEggCount": true,
              "MaxDroppedEggsNearby": 1, "CheckForEggsRange": 400}})",
     true, 120, false, false},
    {"no file", nullptr, false},
};

struct Options {
  std::int64_t creatures = 1'000'000;
  int hours = 6;
  unsigned seed = 7;
  std::string plugin = TW_PLUGIN_PATH;
};

// Returns the exit status for --help (0) or a usage error (2), or nothing to go on.
std::optional<int> Parse(int argc, char** argv, Options& options) {
  CLI::App app{"tarnwick-soak: the real plugin under a generated population for simulated hours",
               "tarnwick-soak"};
  app.set_version_flag("--version", std::string("tarnwick-soak ") + TW_VERSION);
  app.add_option("--creatures", options.creatures, "Creatures that begin play over the run")
      ->capture_default_str()
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1'000'000'000}));
  app.add_option("--hours", options.hours, "Simulated hours")
      ->capture_default_str()
      ->check(CLI::Range(1, 24 * 365));
  app.add_option("--seed", options.seed, "Seed of the population")->capture_default_str();
  app.add_option("--plugin", options.plugin, "The plugin library to load")->capture_default_str();
  app.footer("More: README.md (make soak)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  return std::nullopt;
}

// Something the world does at a given second to an object, if the object still exists then.
struct Event {
  enum Kind { kDie, kRemove } kind;
  std::int64_t at;
  FWeakObjectPtr target;
  bool operator>(const Event& other) const { return at > other.at; }
};

class Soak {
 public:
  explicit Soak(Options options) : options_(std::move(options)), random_(options_.seed) {}

  int Run();

 private:
  sim::Game& game() { return sim::Game::Get(); }
  sim::Commands& commands() { return sim::Host::Get().commands(); }
  std::int64_t now() const { return sim::ClockNow(); }

  void Fail(const std::string& what) {
    if (failures_ < 20)
      std::fprintf(stderr, "FAIL at +%llds: %s\n", static_cast<long long>(now() - kStart),
                   what.c_str());
    ++failures_;
  }
  void WriteConfig(const sim::session::ServerFolder& folder, const ConfigFile& file);
  void Reload(const sim::session::ServerFolder& folder);
  void SpawnOne();
  void MateAndLay();
  void RunEvents();
  void ReadActions();
  // The run's seconds, each played by the session, with resident memory sampled every hour.
  void PlaySeconds(sim::session::Session& session);
  void CheckLog();
  void CheckEnd(const sim::session::SessionAudit& audit);
  void PrintTotals(double wall, std::size_t live_blocks);
  float Coordinate() {
    return std::uniform_real_distribution<float>(-200000.0f, 200000.0f)(random_);
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  Options options_;
  std::mt19937_64 random_;
  const ConfigFile* in_force_ = &kConfigs[0];
  std::size_t next_config_ = 1;
  AShooterPlayerController* admin_ = nullptr;
  RCONClientConnection* rcon_ = nullptr;
  std::int32_t next_request_ = 1;
  std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
  // Wild babies waiting for their check, by name: when it is due and the creature.
  struct Pending {
    std::int64_t due;
    FWeakObjectPtr weak;
    bool rex;
  };
  std::unordered_map<std::string, Pending> pending_;
  std::vector<FWeakObjectPtr> egg_layers_;
  std::int64_t spawned_ = 0;
  std::int64_t failures_ = 0;
  std::int64_t culled_ = 0, killed_ = 0, removed_ = 0, deaths_ = 0, despawns_ = 0;
  std::int64_t matings_tried_ = 0, matings_ran_ = 0, eggs_ = 0;
  std::int64_t reloads_good_ = 0, reloads_bad_ = 0;
  std::vector<long> rss_per_hour_;
  std::size_t peak_creatures_ = 0;
};

void Soak::WriteConfig(const sim::session::ServerFolder& folder, const ConfigFile& file) {
  folder.RemoveConfig();
  if (file.text) folder.WriteConfig(file.text);
}

void Soak::Reload(const sim::session::ServerFolder& folder) {
  const ConfigFile& file = kConfigs[next_config_];
  next_config_ = (next_config_ + 1) % std::size(kConfigs);
  WriteConfig(folder, file);
  const bool by_console = (reloads_good_ + reloads_bad_) % 2 == 0;
  std::string reply;
  if (by_console) {
    commands().Console(admin_, "tw.reload");
    const auto chat = game().TakeChat();
    if (chat.size() == 1) reply = chat[0].text;
  } else {
    const std::int32_t id = next_request_++;
    commands().Rcon(rcon_, id, "tw.reload");
    const auto replies = game().TakeRconReplies();
    if (replies.size() == 1 && replies[0].id == id) reply = replies[0].body;
  }
  const char* expected =
      file.good ? "Tarnwick: Reloaded config" : "Tarnwick: Failed to reload config";
  if (reply != expected) Fail(std::string("reload of ") + file.label + " replied '" + reply + "'");
  if (file.good) {
    in_force_ = &file;
    ++reloads_good_;
  } else {
    ++reloads_bad_;
  }
}

void Soak::SpawnOne() {
  sim::CreatureSpec spec;
  spec.name = "c" + std::to_string(spawned_++);
  spec.location = FVector{Coordinate(), Coordinate(), 0.0f};
  const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
  enum { kWildBaby, kWildRexBaby, kWildAdult, kTame } kind;
  if (roll < 0.60) {
    kind = kWildBaby;
  } else if (roll < 0.65) {
    kind = kWildRexBaby;
  } else if (roll < 0.80) {
    kind = kWildAdult;
  } else {
    kind = kTame;
  }
  spec.class_path = std::u16string(kind == kWildRexBaby ? kRex : kind == kTame ? kParasaur : kDodo);
  spec.team = kind == kTame ? 55'000'001 : 2'000'000'000;
  spec.baby = kind == kWildBaby || kind == kWildRexBaby;
  spec.lays_eggs = kind == kTame && Chance(0.5);
  APrimalDinoCharacter* dino = game().Spawn(spec);
  game().BeginPlay(dino);
  const FWeakObjectPtr weak = game().WeakOf(dino);
  if (spec.baby) {
    pending_.emplace(spec.name, Pending{now() + in_force_->interval, weak, kind == kWildRexBaby});
  } else {
    events_.push({Chance(0.5) ? Event::kDie : Event::kRemove, now() + Between(600, 3600), weak});
  }
  if (spec.lays_eggs) egg_layers_.push_back(weak);
}

void Soak::MateAndLay() {
  for (int i = 0; i < 3 && !egg_layers_.empty(); ++i) {
    const std::size_t pick = static_cast<std::size_t>(Between(0, egg_layers_.size() - 1));
    auto* dino = static_cast<APrimalDinoCharacter*>(game().Resolve(egg_layers_[pick]));
    if (!dino || dino->dead) {
      egg_layers_[pick] = egg_layers_.back();
      egg_layers_.pop_back();
      continue;
    }
    // An egg beside it that decays after a while, then the mating.
    const FVector at = dino->RootComponent->RelativeLocation;
    sim::DroppedItemSpec egg;
    egg.name = "egg";
    egg.location = FVector{at.X + 100.0f, at.Y, at.Z};
    egg.hatches = std::u16string(kParasaur);
    ADroppedItem* dropped = game().Drop(egg);
    ++eggs_;
    events_.push({Event::kRemove, now() + Between(300, 1800), game().WeakOf(dropped)});
    ++matings_tried_;
    game().Mate(dino, nullptr);
  }
}

void Soak::RunEvents() {
  while (!events_.empty() && events_.top().at <= now()) {
    const Event event = events_.top();
    events_.pop();
    UObject* object = game().Resolve(event.target);
    if (!object) continue;
    auto* actor = static_cast<AActor*>(object);
    if (event.kind == Event::kDie && object->kind == sim::ObjectKind::kCreature) {
      game().Kill(static_cast<APrimalDinoCharacter*>(actor));  // the game lets the body decay
      ++deaths_;
    } else {
      game().DestroyActor(actor);
      ++despawns_;
    }
  }
}

void Soak::ReadActions() {
  for (const sim::GameAction& action : game().TakeActions()) {
    if (action.kind == sim::GameAction::kMatingRan) {
      ++matings_ran_;
      continue;
    }
    if (action.kind != sim::GameAction::kSuicide && action.kind != sim::GameAction::kDestroy) {
      continue;
    }
    const auto it = pending_.find(action.subject);
    if (it == pending_.end()) {
      Fail("culled a creature that is not a waiting wild baby: " + action.subject);
      continue;
    }
    if (it->second.due != now()) {
      Fail(action.subject + " culled " + std::to_string(now() - it->second.due) +
           " s off its time");
    }
    if (it->second.rex && in_force_->spares_rex) Fail("culled a spared Rex: " + action.subject);
    const bool kill = action.kind == sim::GameAction::kSuicide;
    if (kill != in_force_->kill) Fail("culled the wrong way: " + action.subject);
    if (kill) {
      ++killed_;  // the game lets the body decay
    } else {
      ++removed_;
    }
    ++culled_;
    pending_.erase(it);
  }
  // Babies whose check has come and gone untouched: only a spared Rex may be among them.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.due < now()) {
      if (!it->second.rex) Fail("no cull of " + it->first + " at its time");
      events_.push({Event::kRemove, now() + Between(600, 3600), it->second.weak});  // spared
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
}

void Soak::PlaySeconds(sim::session::Session& session) {
  const std::int64_t seconds = std::int64_t{options_.hours} * 3600;
  std::int64_t second = 0;
  sim::session::SecondSteps steps;
  steps.world = [&] {
    // Spread the population evenly over the run.
    const std::int64_t due = options_.creatures * second / seconds;
    while (spawned_ < due) SpawnOne();
    MateAndLay();
    RunEvents();
    if (second % kReloadEverySeconds == 0) Reload(session.folder());
  };
  steps.records = [this] { ReadActions(); };
  for (second = 1; second <= seconds; ++second) {
    session.PlaySecond(kStart + second, true, steps);
    peak_creatures_ = std::max(peak_creatures_, game().creature_count());
    if (second % 3600 == 0) {
      std::erase_if(egg_layers_, [this](const FWeakObjectPtr& weak) {
        const UObject* object = game().Resolve(weak);
        return !object || static_cast<const APrimalDinoCharacter*>(object)->dead;
      });
      rss_per_hour_.push_back(sim::platform::ResidentKiB());
      std::printf(
          "  hour %lld: %zu creatures in the world (%zu bodies waiting to decay), %zu actors, "
          "%zu game objects, RSS %ld KiB, game allocator %zu live blocks\n",
          static_cast<long long>(second / 3600), game().creature_count(), game().bodies_waiting(),
          game().actor_count(), game().object_count(), rss_per_hour_.back(),
          game().allocator().LiveBlocks());
      std::fflush(stdout);
    }
  }
}

// Only refused reloads may have logged: two lines per bad file at most.
void Soak::CheckLog() {
  std::size_t unexpected = 0;
  for (const std::string& line : sim::Host::Get().recording().lines()) {
    if (line.find("[Tarnwick]") != std::string::npos &&
        line.find("Failed to reload config!") == std::string::npos) {
      ++unexpected;
      if (unexpected <= 3) Fail("unexpected plugin log line: " + line);
    }
  }
}

void Soak::CheckEnd(const sim::session::SessionAudit& audit) {
  if (!audit.clean()) Fail("the plugin did not clean up at unload");
  if (audit.live_blocks != 0) Fail(std::to_string(audit.live_blocks) + " live blocks after unload");
  for (const auto& line : audit.leftovers) Fail("left behind: " + line);
  for (const auto& line : audit.allocator_misuse) Fail("allocator misuse: " + line);
  for (const auto& line : audit.member_misuse) Fail("member misuse: " + line);
  // Bounded: once the population is steady (after the first hour), memory must not keep rising.
  if (rss_per_hour_.size() >= 3) {
    const long settled = rss_per_hour_[1];
    const long last = rss_per_hour_.back();
    if (last > settled + settled / 4) {
      Fail("resident memory grew from " + std::to_string(settled) + " KiB at hour 2 to " +
           std::to_string(last) + " KiB");
    }
  }
}

void Soak::PrintTotals(double wall, std::size_t live_blocks) {
  std::printf("creatures spawned: %lld (peak in world %zu)\n", static_cast<long long>(spawned_),
              peak_creatures_);
  std::printf("culled: %lld (%lld killed, %lld removed); other deaths %lld, despawns %lld\n",
              static_cast<long long>(culled_), static_cast<long long>(killed_),
              static_cast<long long>(removed_), static_cast<long long>(deaths_),
              static_cast<long long>(despawns_));
  std::printf("matings: %lld tried, %lld ran, %lld refused; eggs laid %lld\n",
              static_cast<long long>(matings_tried_), static_cast<long long>(matings_ran_),
              static_cast<long long>(matings_tried_ - matings_ran_), static_cast<long long>(eggs_));
  std::printf("reloads: %lld good, %lld refused\n", static_cast<long long>(reloads_good_),
              static_cast<long long>(reloads_bad_));
  std::printf("game allocator: %llu allocations, %zu live blocks after unload\n",
              static_cast<unsigned long long>(game().allocator().TotalAllocations()), live_blocks);
  std::printf("peak RSS %ld KiB; wall time %.1f s; failures %lld\n",
              sim::platform::PeakResidentKiB(), wall, static_cast<long long>(failures_));
}

int Soak::Run() {
  const auto wall_start = std::chrono::steady_clock::now();
  sim::session::Session session(std::nullopt, kStart);
  WriteConfig(session.folder(), kConfigs[0]);

  std::string error;
  if (!session.Load(options_.plugin, &error)) {
    std::fprintf(stderr, "cannot load %s: %s\n", options_.plugin.c_str(), error.c_str());
    return 1;
  }
  admin_ = game().AddPlayer("admin", true);
  rcon_ = game().OpenRconConnection("rcon");

  std::printf("soak: %lld creatures over %d simulated hours\n",
              static_cast<long long>(options_.creatures), options_.hours);
  PlaySeconds(session);
  CheckLog();
  const sim::session::SessionAudit audit = session.Audit();
  CheckEnd(audit);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  PrintTotals(wall, audit.live_blocks);
  return failures_ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
  return Soak(std::move(options)).Run();
}
