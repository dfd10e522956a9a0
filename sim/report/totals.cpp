/*
 * Tallies a report's creatures and matings, per class in CountByClass and for the whole run in
 * TotalsOf. Both build an Outcomes from the report to find why each creature was or was not
 * culled, and both count each creature's fate. kRows holds each total's wording: a label and value
 * for the page and a phrase for the summary line. A compile-time check makes sure the summary
 * places are used once each.
 */
#include "sim/report/totals.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "sim/report/outcomes.h"

namespace sim::report {

namespace {

// Culled outcomes are skipped. Each other outcome listed adds to exactly one reason, so
// spared.total() counts the creatures given those outcomes.
void CountNotCulled(CullOutcome outcome, NotCulled& spared) {
  switch (outcome) {
    case CullOutcome::kCulledDestroyed:
    case CullOutcome::kCulledKilled:
      return;
    case CullOutcome::kSparedByIgnoreDinos:
      ++spared.by_ignore_dinos;
      return;
    case CullOutcome::kNotATarget:
      ++spared.not_a_target;
      return;
    case CullOutcome::kGone:
      ++spared.gone;
      return;
    case CullOutcome::kNotChecked:
      ++spared.not_checked;
      return;
    case CullOutcome::kUnexplained:
      ++spared.unexplained;
      return;
  }
}

// Each fate has its own counter and also feeds a combined one. Culled-destroyed and
// scenario-destroyed both add to destroyed; culled-killed and died both add to dead.
void CountFate(const CreatureRecord& r, ReportTotals& t) {
  switch (r.fate) {
    case Fate::kAlive:
      ++t.alive;
      if (r.baby) ++t.alive_babies;
      break;
    case Fate::kCulledDestroyed:
      ++t.culled_destroyed;
      ++t.destroyed;
      break;
    case Fate::kCulledKilled:
      ++t.culled_killed;
      ++t.dead;
      break;
    case Fate::kDied:
      ++t.died_by_scenario;
      ++t.dead;
      break;
    case Fate::kDestroyed:
      ++t.destroyed_by_scenario;
      ++t.destroyed;
      break;
  }
}

// These are the counts for generated creatures only, which the views give as numbers instead of
// listing each one.
void CountPopulated(const CreatureRecord& r, ReportTotals& t) {
  ++t.populated;
  if (r.fate == Fate::kCulledDestroyed || r.fate == Fate::kCulledKilled) ++t.populated_culled;
  if (r.fate == Fate::kAlive) ++t.populated_alive;
  if (r.baby) ++t.populated_babies;
}

}  // namespace

std::vector<ClassCount> CountByClass(const Report& report) {
  const Outcomes outcomes(report);
  // Indexed by class id, so each record's class_id picks its entry directly. at() throws
  // std::out_of_range for an id past the report's classes.
  std::vector<ClassCount> counts(report.classes.size());
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i].record = &report.classes[i];
  for (const CreatureRecord& r : report.creatures) {
    ClassCount& c = counts.at(r.class_id);
    ++c.spawned;
    if (r.fate == Fate::kCulledDestroyed) ++c.culled_destroyed;
    if (r.fate == Fate::kCulledKilled) ++c.culled_killed;
    CountNotCulled(outcomes.Of(r), c.spared);
    if (r.fate == Fate::kAlive) ++c.alive;
  }
  // Labels are looked up by index, so they must be set before the erase below shifts the entries.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    counts[i].label = report.ClassLabel(static_cast<std::uint32_t>(i));
  }
  // Classes with no creatures are dropped first, so the sort only orders classes that are shown.
  std::erase_if(counts, [](const ClassCount& c) { return c.spawned == 0; });
  std::sort(counts.begin(), counts.end(), [](const ClassCount& a, const ClassCount& b) {
    return a.record->class_path < b.record->class_path;
  });
  return counts;
}

ReportTotals TotalsOf(const Report& report) {
  const Outcomes outcomes(report);
  ReportTotals t;
  for (const CreatureRecord& r : report.creatures) {
    ++t.spawned;
    CountNotCulled(outcomes.Of(r), t.spared);
    // Each creature is either generated or named, so named plus populated always equals spawned.
    if (r.populated) {
      CountPopulated(r, t);
    } else {
      ++t.named;
    }
    CountFate(r, t);
  }
  for (const MatingRecord& m : report.matings)
    ++(m.proceeded ? t.matings_proceeded : t.matings_refused);
  return t;
}

namespace {

// "2 spared by IgnoreDinos, 5 not a target (tamed or adult)", and the rarer reasons when they
// occur.
std::string NotCulledParts(const NotCulled& n) {
  // The two common reasons always appear, even at 0; the rarer ones are added only when nonzero.
  std::string text = fmt::format("{} spared by IgnoreDinos, {} not a target (tamed or adult)",
                                 NumberText(n.by_ignore_dinos), NumberText(n.not_a_target));
  if (n.gone) text += ", " + NumberText(n.gone) + " dead or gone before a check found them";
  if (n.not_checked) text += ", " + NumberText(n.not_checked) + " not checked by the end";
  if (n.unexplained) {
    text += ", " + NumberText(n.unexplained) + " for a reason not shown (see the plugin log)";
  }
  return text;
}

using Totals = const ReportTotals&;

// In the page's order; the summary's line has the creatures not culled before those gone by the
// scenario.
constexpr std::array kRows = {
    TotalsRow{.label = "Creatures spawned",
              .summary_place = 0,
              .value =
                  [](Totals t) {
                    return fmt::format("{} ({} named, {} generated)", NumberText(t.spawned),
                                       NumberText(t.named), NumberText(t.populated));
                  },
              .phrase = [](Totals t) { return CountText(t.spawned, "creature") + " spawned"; }},
    TotalsRow{.label = "Culled by Tarnwick",
              .summary_place = 1,
              .value =
                  [](Totals t) {
                    return fmt::format("{} destroyed, {} killed", NumberText(t.culled_destroyed),
                                       NumberText(t.culled_killed));
                  },
              .phrase =
                  [](Totals t) {
                    return fmt::format("{} culled by destroy, {} culled by kill",
                                       NumberText(t.culled_destroyed), NumberText(t.culled_killed));
                  }},
    TotalsRow{.label = "Gone by the scenario",
              .summary_place = 3,
              .value =
                  [](Totals t) {
                    return fmt::format("{} died, {} removed", NumberText(t.died_by_scenario),
                                       NumberText(t.destroyed_by_scenario));
                  },
              .phrase =
                  [](Totals t) {
                    // The phrase combines the died and removed counts that the page's value shows
                    // separately.
                    return NumberText(t.died_by_scenario + t.destroyed_by_scenario) +
                           " gone by the scenario";
                  }},
    TotalsRow{.label = "Not culled",
              .summary_place = 2,
              .value = [](Totals t) { return NotCulledParts(t.spared); },
              .phrase =
                  [](Totals t) {
                    // Unlike the page's value, the summary phrase gives only the two common
                    // reasons, never the rarer ones.
                    return fmt::format("{} spared by IgnoreDinos, {} not a target (tamed or adult)",
                                       NumberText(t.spared.by_ignore_dinos),
                                       NumberText(t.spared.not_a_target));
                  }},
    TotalsRow{.label = "Alive at the end",
              .summary_place = 4,
              .value =
                  [](Totals t) {
                    return fmt::format("{} ({} babies)", NumberText(t.alive),
                                       NumberText(t.alive_babies));
                  },
              .phrase =
                  [](Totals t) {
                    // CountText picks singular or plural, so one baby reads "(1 baby)".
                    return fmt::format("{} alive ({})", NumberText(t.alive),
                                       CountText(t.alive_babies, "baby", "babies"));
                  }},
    TotalsRow{
        .label = "Matings",
        .summary_place = 5,
        .value =
            [](Totals t) {
              return fmt::format("{} proceeded, {} refused by Tarnwick",
                                 NumberText(t.matings_proceeded), NumberText(t.matings_refused));
            },
        .phrase =
            [](Totals t) {
              return fmt::format("matings {} proceeded, {} refused",
                                 NumberText(t.matings_proceeded), NumberText(t.matings_refused));
            }},
};

// Each summary place from 0 to the number of rows less one is some row's, and only one's, so
// that the summary's line leaves no row out.
constexpr bool EachSummaryPlaceOnce() {
  // Counts the rows that claim each place from 0 to size - 1. If every count is 1, the places are
  // a permutation of the rows.
  for (std::size_t place = 0; place < kRows.size(); ++place) {
    std::size_t rows = 0;
    for (const TotalsRow& row : kRows) rows += row.summary_place == place ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}
// Adding a row with a repeated or out-of-range summary place stops the build here.
static_assert(EachSummaryPlaceOnce(),
              "each row of the totals has a place of its own in the summary");

}  // namespace

// The span views a constexpr array in static storage, so it stays valid for the whole program.
std::span<const TotalsRow> TotalsRows() { return kRows; }

}  // namespace sim::report
