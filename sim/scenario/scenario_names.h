// The names a scenario gives its creatures and items, checked event by event in time order: each
// name is created once, and every reference finds one created at an earlier or the same second.
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_NAMES_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_NAMES_H_

#include <cstdint>
#include <set>
#include <string>

namespace sim::scenario {

class ScenarioNames {
 public:
  // The event the next calls check: its position in the file and its second.
  void StartEvent(std::size_t index, std::int64_t at);

  // Each throws ScenarioError naming the event's `field` (e.g. "spawn.name").
  void NewCreature(const std::string& name, const std::string& field);
  void NewItem(const std::string& name, const std::string& field);
  void NeedCreature(const std::string& name, const std::string& field) const;
  void NeedItem(const std::string& name, const std::string& field) const;

 private:
  void Need(const std::set<std::string>& known, const std::string& name, const std::string& field,
            const char* what) const;

  std::set<std::string> creatures_;
  std::set<std::string> items_;
  std::string prefix_;  // "events[3]."
  std::int64_t at_ = 0;
};

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_NAMES_H_
