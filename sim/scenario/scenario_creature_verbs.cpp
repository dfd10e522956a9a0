// The scenario verbs that act on named creatures: spawn, begin_play, die, destroy, set, mate.
#include "sim/game/game.h"
#include "sim/report/outcomes.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_fields.h"
#include "sim/scenario/scenario_names.h"
#include "sim/scenario/scenario_stage.h"
#include "sim/text/widen.h"

namespace sim::scenario {

using nlohmann::json;
using ::sim::Game;

namespace {

// die and destroy: the creature leaves the world by the scenario's hand, through `take`.
template <class Take>
void CreatureLeaves(ScenarioStage& stage, const std::string& name, std::string_view verb,
                    report::Fate fate, const char* note, Take take) {
  // Nothing happens when LiveCreature finds no live creature of that name; otherwise the record is
  // fetched before `take` acts.
  APrimalDinoCharacter* dino = stage.LiveCreature(name, verb);
  if (!dino) return;
  report::CreatureRecord* record = stage.FindCreature(name);
  // `take` runs before the fate test, so a fate set on the record while it ran is the one kept.
  take(dino);
  // A creature that already died keeps how and when it died.
  if (record->fate == report::Fate::kAlive) stage.Gone(*record, fate);
  stage.report().Note(stage.now(), name + note);
}

// The dropped eggs that would hatch (an item that is an egg with a creature to hatch) within
// `range` of `center`, by the game's own measure of its range queries.
std::size_t HatchingEggsWithin(FVector center, float range) {
  // Counts items that have the egg flag bit and a class to hatch. For an egg with a class, an egg
  // without one and a non-egg item in range, the count is 1.
  std::vector<AActor*> found;
  Game::Get().DroppedItemsWithin(center, range, found);
  std::size_t eggs = 0;
  for (AActor* actor : found) {
    const auto* dropped = ::sim::As<ADroppedItem>(actor);
    const UPrimalItem* item = dropped ? dropped->MyItem : nullptr;
    if (item && (item->item_flags & (1u << ::sim::kIsEggBit)) && item->EggDinoClassToSpawn) ++eggs;
  }
  return eggs;
}

// What the world shows of a mating before the game calls DoMate: whether the plugin is there,
// whether the creature lays eggs and where it is, and the eggs that would hatch within the range
// of the config in force.
report::MatingRecord MatingFactsOf(ScenarioStage& stage, const APrimalDinoCharacter* dino) {
  // configs_seen is how many configs the report holds at this moment, and the same count selects
  // the egg range in force. A null creature leaves the creature facts at their defaults; without a
  // location or a range, eggs_in_range keeps its default too.
  const report::Report& report = stage.report();
  report::MatingRecord m;
  m.at = stage.now();
  m.plugin_loaded = stage.plugin_loaded();
  m.configs_seen = static_cast<std::uint32_t>(report.configs.size());
  if (!dino) return m;
  m.lays_eggs = dino->BaseEggClass != nullptr;
  m.located = dino->RootComponent != nullptr;
  const std::optional<float> range = report::EggRangeInForce(report, report.configs.size());
  if (m.located && range) {
    m.eggs_in_range = HatchingEggsWithin(dino->RootComponent->RelativeLocation, *range);
  }
  return m;
}

}  // namespace

// `class` must be present but may be null, since StringOrNull requires the key. The team defaults
// to kWildTeam, and an absent location gives a default FVector.
SpawnAction SpawnAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  SpawnAction a;
  a.name = NameValue(f.Required("name"), f.Path("name"));
  a.class_path = f.ClassOrNull("class");
  a.team = static_cast<std::int32_t>(f.OptionalInteger("team", kInt32Min, kInt32Max, kWildTeam));
  a.baby = f.Bool("baby", false);
  a.lays_eggs = f.Bool("lays_eggs", false);
  a.location = f.Location("location");
  f.Finish();
  return a;
}

// Claims the name as a new creature, so a second spawn of the same name fails while the scenario
// is still being parsed.
void SpawnAction::CheckNames(ScenarioNames& names) const { names.NewCreature(name, "spawn.name"); }

// Builds two views of one creature: the spec for the game, whose class path is converted to
// UTF-16, and the report's record. The note is written before AddAndBeginPlay takes the record.
void SpawnAction::Run(ScenarioStage& stage, const Event&) const {
  ::sim::CreatureSpec spec;
  spec.name = name;
  if (class_path) spec.class_path = text::Utf8ToUtf16(*class_path);
  spec.team = team;
  spec.baby = baby;
  spec.lays_eggs = lays_eggs;
  spec.location = location;
  report::CreatureRecord record;
  record.name = name;
  record.class_path = class_path;
  record.class_id = stage.report().ClassId(class_path);
  record.team = team;
  record.baby = baby;
  record.lays_eggs = lays_eggs;
  record.spawned_at = stage.now();
  stage.report().Note(
      stage.now(), "spawn " + name + " (" + report::DescribeCreature(stage.report(), record) + ")");
  stage.AddAndBeginPlay(spec, std::move(record));
}

// begin_play, die and destroy take the creature's name directly as the verb's value.
BeginPlayAction BeginPlayAction::Parse(const json& value, const std::string& where) {
  return {NameValue(value, where)};
}

void BeginPlayAction::CheckNames(ScenarioNames& names) const {
  names.NeedCreature(name, std::string(kVerb));
}

void BeginPlayAction::Run(ScenarioStage& stage, const Event&) const {
  APrimalDinoCharacter* dino = stage.LiveCreature(name, kVerb);
  if (!dino) return;
  Game::Get().BeginPlay(dino);
  stage.report().Note(stage.now(), name + " begins play again");
}

DieAction DieAction::Parse(const json& value, const std::string& where) {
  return {NameValue(value, where)};
}

void DieAction::CheckNames(ScenarioNames& names) const {
  names.NeedCreature(name, std::string(kVerb));
}

void DieAction::Run(ScenarioStage& stage, const Event&) const {
  CreatureLeaves(stage, name, kVerb, report::Fate::kDied, " dies",
                 [](APrimalDinoCharacter* dino) { Game::Get().Kill(dino); });
}

DestroyAction DestroyAction::Parse(const json& value, const std::string& where) {
  return {NameValue(value, where)};
}

void DestroyAction::CheckNames(ScenarioNames& names) const {
  names.NeedCreature(name, std::string(kVerb));
}

void DestroyAction::Run(ScenarioStage& stage, const Event&) const {
  CreatureLeaves(stage, name, kVerb, report::Fate::kDestroyed, " is removed from the world",
                 [](APrimalDinoCharacter* dino) { Game::Get().DestroyActor(dino); });
}

// Each of team, baby and location is read only when present, and at least one of them must be
// given.
SetAction SetAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  SetAction a;
  a.name = NameValue(f.Required("name"), f.Path("name"));
  if (f.Has("team")) a.team = static_cast<std::int32_t>(f.Integer("team", kInt32Min, kInt32Max));
  if (f.Has("baby")) a.baby = f.Bool("baby", false);
  if (f.Has("location")) a.location = f.Location("location");
  if (!a.team && !a.baby && !a.location) {
    ScenarioFields::Fail(where, "names nothing to set (give team, baby or location)");
  }
  f.Finish();
  return a;
}

void SetAction::CheckNames(ScenarioNames& names) const { names.NeedCreature(name, "set.name"); }

// The creature's kind is taken before any change so the series can move it from its old kind to
// its new one. A location change touches only the actor, not the record.
void SetAction::Run(ScenarioStage& stage, const Event&) const {
  APrimalDinoCharacter* dino = stage.LiveCreature(name, kVerb);
  if (!dino) return;
  report::Report& report = stage.report();
  report::CreatureRecord* record = stage.FindCreature(name);
  const report::CreatureKind was = report::KindOf(record->team, record->baby);
  std::string what;
  if (team) {
    dino->TargetingTeam = *team;
    record->team = *team;
    what += " team " + std::to_string(*team);
  }
  if (baby) {
    Game::Get().SetBaby(dino, *baby);
    record->baby = *baby;
    what += *baby ? " baby" : " adult";
  }
  if (location) {
    Game::Get().SetLocation(dino, *location);
    what += " at " + report::LocationText(*location);
  }
  // The series is adjusted only for a creature the record still shows as alive.
  if (record->fate == report::Fate::kAlive)
    report.series.Changed(was, report::KindOf(record->team, record->baby));
  report.Note(stage.now(), name + " is now" + what);
}

// `creature` is required but may be null, and `mate` may be absent or null. A missing name makes
// Run pass a null pointer to Mate.
MateAction MateAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  MateAction a;
  const json& first = f.Required("creature");
  if (!first.is_null()) a.creature = NameValue(first, f.Path("creature"));
  const json* second = f.Find("mate");
  if (second && !second->is_null()) a.mate = NameValue(*second, f.Path("mate"));
  f.Finish();
  return a;
}

void MateAction::CheckNames(ScenarioNames& names) const {
  if (creature) names.NeedCreature(*creature, "mate.creature");
  if (mate) names.NeedCreature(*mate, "mate.mate");
}

void MateAction::Run(ScenarioStage& stage, const Event&) const {
  APrimalDinoCharacter* dino = nullptr;
  APrimalDinoCharacter* partner_dino = nullptr;
  // If a named creature is not live, the mating is skipped; an unnamed side stays null.
  if (creature && !(dino = stage.LiveCreature(*creature, kVerb))) return;
  if (mate && !(partner_dino = stage.LiveCreature(*mate, kVerb))) return;
  stage.Absorb();  // so that only this call's record is looked at below
  // The facts are taken before Mate, so they show the world as it is before the game acts.
  report::MatingRecord record = MatingFactsOf(stage, dino);
  Game::Get().Mate(dino, partner_dino);
  bool ran = false;
  // proceeded is true if any action recorded since Absorb is kMatingRan.
  for (const ::sim::GameAction& action : Game::Get().actions()) {
    ran = ran || action.kind == ::sim::GameAction::kMatingRan;
  }
  const std::string first = creature.value_or("");
  const std::string partner = mate.value_or("");
  record.creature = first;
  record.mate = partner;
  record.proceeded = ran;
  report::Report& report = stage.report();
  report.matings.push_back(std::move(record));
  report.series.Mated(stage.now(), ran);
  report.Note(stage.now(), "mating " + (first.empty() ? "(none)" : first) + " + " +
                               (partner.empty() ? "(none)" : partner) + ": " +
                               (ran ? "proceeded" : "REFUSED by Tarnwick"));
}

}  // namespace sim::scenario
