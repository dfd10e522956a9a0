/*
 * Tracks the creature and item names a scenario creates, so that each is created once and each
 * reference finds an earlier creation. StartEvent must come before each event's checks: it sets
 * the "events[i]." prefix and the second that every failure message names. The sets are never
 * emptied, so names carry over from one event to the next in the order of the calls.
 */
#include "sim/scenario/scenario_names.h"

#include "sim/scenario/scenario_fields.h"

namespace sim::scenario {

void ScenarioNames::StartEvent(std::size_t index, std::int64_t at) {
  prefix_ = "events[" + std::to_string(index) + "].";
  at_ = at;
}

void ScenarioNames::NewCreature(const std::string& name, const std::string& field) {
  // set::insert reports false for a duplicate: a second "rex" at events[4] fails at
  // "events[4].spawn.name".
  if (!creatures_.insert(name).second) {
    ScenarioFields::Fail(prefix_ + field, "a creature named \"" + name + "\" already exists");
  }
}

void ScenarioNames::NewItem(const std::string& name, const std::string& field) {
  if (!items_.insert(name).second) {
    ScenarioFields::Fail(prefix_ + field, "an item named \"" + name + "\" already exists");
  }
}

void ScenarioNames::NeedCreature(const std::string& name, const std::string& field) const {
  Need(creatures_, name, field, "creature");
}

void ScenarioNames::NeedItem(const std::string& name, const std::string& field) const {
  Need(items_, name, field, "item");
}

void ScenarioNames::Need(const std::set<std::string>& known, const std::string& name,
                         const std::string& field, const char* what) const {
  if (!known.count(name)) {
    ScenarioFields::Fail(prefix_ + field, std::string("no ") + what + " named \"" + name +
                                              "\" exists by second " + std::to_string(at_) +
                                              " (it must be created by an earlier event)");
  }
}

}  // namespace sim::scenario
