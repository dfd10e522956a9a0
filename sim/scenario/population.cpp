#include "sim/scenario/population.h"

#include "sim/catalog/catalog.h"

#include <algorithm>

#include "sim/scenario/scenario_fields.h"
#include "sim/scenario/scenario_stage.h"
#include "sim/text/number_text.h"
#include "sim/text/widen.h"

namespace sim::scenario {

namespace {

// Tamed creatures belong to tribes with ids from here on.
constexpr std::int32_t kFirstTribe = 50000;

}  // namespace

namespace {

// GenerateCreature's draws, in their order, with the class left to the caller: `*class_index` is
// its position in params.classes.
::sim::CreatureSpec DrawCreature(Random& random, const PopulateAction& params, std::string name,
                                 std::size_t* class_index) {
  ::sim::CreatureSpec spec;
  spec.name = std::move(name);
  *class_index = random.Below(params.classes.size());
  spec.baby = random.Chance(params.baby_fraction);
  spec.team = random.Chance(params.wild_fraction)
                  ? kWildTeam
                  : kFirstTribe + static_cast<std::int32_t>(random.Below(1000));
  spec.lays_eggs = random.Chance(params.egg_layer_fraction);
  spec.location = FVector{random.Between(params.area[0], params.area[2]),
                          random.Between(params.area[1], params.area[3]), 0.0f};
  return spec;
}

// While a populate event runs, the game keeps no record of each BeginPlay it ran: nobody reads it,
// and it would hold a record a creature until the event ends.
class NoBeginPlayRecords {
 public:
  NoBeginPlayRecords() : was_on_(::sim::Game::Get().begin_play_records()) {
    ::sim::Game::Get().set_begin_play_records(false);
  }
  ~NoBeginPlayRecords() { ::sim::Game::Get().set_begin_play_records(was_on_); }
  NoBeginPlayRecords(const NoBeginPlayRecords&) = delete;
  NoBeginPlayRecords& operator=(const NoBeginPlayRecords&) = delete;

 private:
  bool was_on_;
};

}  // namespace

::sim::CreatureSpec GenerateCreature(Random& random, const PopulateAction& params, std::string name,
                                     std::size_t* class_index) {
  std::size_t which = 0;
  ::sim::CreatureSpec spec = DrawCreature(random, params, std::move(name), &which);
  spec.class_path = text::Utf8ToUtf16(params.classes[which]);
  if (class_index) *class_index = which;
  return spec;
}

PopulateAction PopulateAction::Parse(const nlohmann::json& value, const std::string& where) {
  using nlohmann::json;
  ScenarioFields f(value, where);
  PopulateAction a;
  a.count = f.Integer("count", 0, kMaxScenarioCreatures);
  a.seed = static_cast<std::uint64_t>(f.OptionalInteger("seed", 0, kInt32Max, 1));
  a.baby_fraction = f.Fraction("baby_fraction", a.baby_fraction);
  a.wild_fraction = f.Fraction("wild_fraction", a.wild_fraction);
  a.egg_layer_fraction = f.Fraction("egg_layer_fraction", a.egg_layer_fraction);
  if (const json* classes = f.Find("classes")) {
    if (!classes->is_array() || classes->empty() ||
        !std::all_of(classes->begin(), classes->end(),
                     [](const json& c) { return c.is_string(); })) {
      ScenarioFields::Fail(f.Path("classes"), "must be a non-empty list of class paths or creature names");
    }
    for (std::size_t i = 0; i < classes->size(); ++i) {
      a.classes.push_back(ClassPathOf((*classes)[i].get<std::string>(),
                                      f.Path("classes") + "[" + std::to_string(i) + "]"));
    }
  } else {
    a.classes = catalog::CommonIslandClasses();
  }
  if (const json* area = f.Find("area")) {
    const bool numbers =
        area->is_array() && area->size() == 4 &&
        std::all_of(area->begin(), area->end(), [](const json& v) { return v.is_number(); });
    if (!numbers || (*area)[0].get<double>() >= (*area)[2].get<double>() ||
        (*area)[1].get<double>() >= (*area)[3].get<double>()) {
      ScenarioFields::Fail(f.Path("area"), "must be [min_x, min_y, max_x, max_y] with min < max");
    }
    for (int i = 0; i < 4; ++i) a.area[i] = (*area)[i].get<float>();
  }
  f.Finish();
  return a;
}

// Generated creatures have names of their own ("populate3-17"), which no other event can use.
void PopulateAction::CheckNames(ScenarioNames&) const {}

void PopulateAction::Run(ScenarioStage& stage, const Event& event) const {
  report::Report& report = stage.report();
  Random random(seed);
  std::size_t babies = 0, wild = 0, layers = 0;
  const std::string prefix = "populate" + std::to_string(event.index) + "-";
  report.creatures.reserve(report.creatures.size() + static_cast<std::size_t>(count));
  std::vector<std::uint32_t> class_ids;
  for (const std::string& class_path : classes) class_ids.push_back(report.ClassId(class_path));
  // Each class is found in the game once, at its first creature, when the game would have made it.
  std::vector<UClass*> game_classes(classes.size(), nullptr);
  const NoBeginPlayRecords no_records;
  for (std::int64_t i = 0; i < count; ++i) {
    std::size_t which = 0;
    ::sim::CreatureSpec spec = DrawCreature(random, *this, prefix + std::to_string(i), &which);
    if (!game_classes[which]) {
      game_classes[which] = ::sim::Game::Get().ClassFor(text::Utf8ToUtf16(classes[which]));
    }
    spec.game_class = game_classes[which];
    // The record keeps no name: it is found by the creature's name in the game, which says where
    // it is (the runner), and the report lists generated creatures by their counts only.
    report::CreatureRecord record;
    record.class_id = class_ids[which];
    record.team = spec.team;
    record.baby = spec.baby;
    record.lays_eggs = spec.lays_eggs;
    record.populated = true;
    record.spawned_at = stage.now();
    babies += spec.baby;
    wild += spec.team == kWildTeam;
    layers += spec.lays_eggs;
    stage.AddAndBeginPlay(spec, std::move(record));
  }
  report.Note(stage.now(), "populate: " + text::Counted(count, "creature") + " (" +
                               text::Counted(babies, "baby", "babies") + ", " +
                               text::WithThousands(wild) + " wild, " +
                               text::Counted(layers, "egg-layer") + "), seed " +
                               std::to_string(seed));
}

}  // namespace sim::scenario
