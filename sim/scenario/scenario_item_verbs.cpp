// The scenario verbs of dropped items: drop_item and remove_item.
#include "sim/game/game.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_fields.h"
#include "sim/scenario/scenario_names.h"
#include "sim/scenario/scenario_stage.h"
#include "sim/text/widen.h"

namespace sim::scenario {

using nlohmann::json;
using ::sim::Game;

// Reads the object's fields, then Finish refuses any key none of them read; has_item and egg
// default to true.
DropItemAction DropItemAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  DropItemAction a;
  a.name = NameValue(f.Required("name"), f.Path("name"));
  a.location = f.Location("location");
  a.has_item = f.Bool("has_item", true);
  a.egg = f.Bool("egg", true);
  // An absent "hatches" leaves no class, the same as an explicit null; a present one must be a
  // string or null.
  a.hatches = f.Has("hatches") ? f.StringOrNull("hatches") : (f.Find("hatches"), std::nullopt);
  f.Finish();
  return a;
}

// Registers the name as new, so a second drop_item with the same name fails the check.
void DropItemAction::CheckNames(ScenarioNames& names) const {
  names.NewItem(name, "drop_item.name");
}

void DropItemAction::Run(ScenarioStage& stage, const Event&) const {
  Game& game = Game::Get();
  ::sim::DroppedItemSpec spec;
  spec.name = name;
  spec.location = location;
  spec.has_item = has_item;
  spec.egg = egg;
  if (hatches) spec.hatches = text::Utf8ToUtf16(*hatches);
  // The weak reference is kept under the item's name, where remove_item looks it up later.
  stage.Item(name) = game.WeakOf(game.Drop(spec));
  // The first test that holds picks the text: has_item false reads "an empty dropped item" even
  // when egg is true.
  const std::string kind = !has_item ? "an empty dropped item"
                           : !egg    ? "a dropped item (not an egg)"
                           : hatches ? "a fertile egg"
                                     : "an egg that hatches nothing";
  stage.report().Note(
      stage.now(), "item " + name + " dropped: " + kind + " at " + report::LocationText(location));
}

// The verb's value is the item's name itself, not an object of fields.
RemoveItemAction RemoveItemAction::Parse(const json& value, const std::string& where) {
  return {NameValue(value, where)};
}

void RemoveItemAction::CheckNames(ScenarioNames& names) const {
  names.NeedItem(name, std::string(kVerb));
}

void RemoveItemAction::Run(ScenarioStage& stage, const Event&) const {
  Game& game = Game::Get();
  UObject* item = game.Resolve(stage.Item(name));
  // An item the weak reference no longer finds is noted and skipped rather than ending the run.
  if (!item) {
    stage.report().Note(stage.now(), "remove_item " + name + ": skipped, the item is gone");
    return;
  }
  game.DestroyActor(static_cast<AActor*>(item));
  stage.report().Note(stage.now(), "item " + name + " removed");
}

}  // namespace sim::scenario
