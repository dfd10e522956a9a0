/*
 * Builds a table at compile time from Action's alternatives, one entry per verb, holding the
 * verb's kVerb key and a pointer to its Parse. Parsing a verb, listing the verbs and naming an
 * action's verb all follow the variant's own order, so no hand-kept list has to agree with it. A
 * compile-time check refuses the build when two alternatives share a key.
 */
#include "sim/scenario/scenario_verbs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sim/scenario/scenario_fields.h"

namespace sim::scenario {

namespace {

struct VerbEntry {
  std::string_view verb;
  Action (*parse)(const nlohmann::json& value, const std::string& where);
};

// Wraps each verb's Parse so every table entry has one pointer type that returns Action.
template <class A>
Action ParseAs(const nlohmann::json& value, const std::string& where) {
  return A::Parse(value, where);
}

template <std::size_t... I>
constexpr std::array<VerbEntry, sizeof...(I)> MakeVerbTable(std::index_sequence<I...>) {
  return {VerbEntry{std::variant_alternative_t<I, Action>::kVerb,
                    &ParseAs<std::variant_alternative_t<I, Action>>}...};
}

// Has one entry per alternative, in the variant's order: entry 0 is spawn, and the last is unload.
constexpr auto kVerbTable = MakeVerbTable(std::make_index_sequence<std::variant_size_v<Action>>{});

constexpr bool VerbsAreDistinct() {
  for (std::size_t i = 0; i < kVerbTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kVerbTable.size(); ++j) {
      if (kVerbTable[i].verb == kVerbTable[j].verb) return false;
    }
  }
  return true;
}
static_assert(VerbsAreDistinct(), "two scenario verbs share a key");

}  // namespace

const std::vector<std::string>& VerbNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> sorted;
    for (const VerbEntry& entry : kVerbTable) sorted.emplace_back(entry.verb);
    // Sorted once, on the first call, so IsVerb can binary search; the table itself keeps the
    // variant's order.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  return names;
}

bool IsVerb(const std::string& key) {
  return std::binary_search(VerbNames().begin(), VerbNames().end(), key);
}

Action ParseAction(const std::string& verb, const nlohmann::json& value, const std::string& where) {
  for (const VerbEntry& entry : kVerbTable) {
    // A linear scan in which at most one entry can match, since the keys are distinct.
    if (entry.verb == verb) return entry.parse(value, where);
  }
  // An unknown verb goes to ScenarioFields::Fail with `where`.
  ScenarioFields::Fail(where, "unknown action");
}

std::string_view VerbOf(const Action& action) {
  return std::visit([](const auto& a) { return std::decay_t<decltype(a)>::kVerb; }, action);
}

}  // namespace sim::scenario
