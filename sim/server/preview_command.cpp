/*
 * Runs the preview command. It reads and checks a config, builds the preview world from it, plays
 * that world's scenario through the plugin, then prints what became of each class's three
 * creatures and how each mating of the egg pair went. Printing finds creatures in the report by
 * the names BuildPreviewWorld gave them, and matings by the times it scheduled them. Output paths
 * are checked before the run, and FinishRun writes the report files after it.
 */
#include "sim/server/preview_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <ctime>
#include <iostream>

#include "sim/check/config_check.h"
#include "sim/check/config_lint.h"
#include "sim/report/outcomes.h"
#include "sim/report/report.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_runner.h"
#include "sim/server/preview_world.h"
#include "sim/server/run_command.h"
#include "sim/text/input_file.h"
#include "sim/text/number_text.h"
#include "sim/text/shown_text.h"
#include "sim/game/facts.h"

namespace sim::server {

namespace {

std::string Culled(const report::CreatureRecord& r) {
  // Only the two culled fates reach here; any fate other than kCulledKilled is described as
  // removal from the world.
  const std::string how =
      r.fate == report::Fate::kCulledKilled ? "killed, body left" : "removed from the world";
  return fmt::format("culled at {} s ({})", text::WithThousands(r.fate_at), how);
}

// What became of one of the world's creatures, and why as far as the run shows it (the report's
// own reading of what the creature's check found and the config in force).
std::string FateOf(const report::CreatureRecord& r, const PreviewWorld& world,
                   const report::Outcomes& outcomes) {
  if (r.fate == report::Fate::kCulledDestroyed || r.fate == report::Fate::kCulledKilled)
    return Culled(r);
  // A world cut short never plays as far as the check, so an unchecked creature is explained by
  // the interval rather than by the report's own reading.
  if (world.cut_short && outcomes.Of(r) == report::CullOutcome::kNotChecked) {
    return fmt::format(
        "not culled within the preview: its check is due at {} s, later than it "
        "plays",
        text::WithThousands(world.interval));
  }
  return outcomes.Why(r);
}

void PrintClasses(const report::Report& report, const PreviewWorld& world, std::ostream& out) {
  const report::Outcomes outcomes(report);
  fmt::print(out,
             "\nWhat the plugin does to each class: a wild baby, a wild adult and a tamed baby of "
             "each begin play at 0 s; IntervalToKill {} s{}.\n",
             text::WithThousands(world.interval),
             world.interval_from_config ? ""
                                        : " (the plugin cannot read the config's value: "
                                          "300 s stands in)");
  for (const PreviewClass& c : world.classes) {
    fmt::print(out, "\n  {}{}\n    {}\n", c.label,
               c.named_by_config ? "  (named in IgnoreDinos)" : "",
               check::BlueprintPathFor(c.class_path));
    // The names are held by pointer into c, which outlives this inner loop.
    const std::pair<const char*, const std::string*> creatures[] = {
        {"wild baby ", &c.wild_baby}, {"wild adult", &c.wild_adult}, {"tamed baby", &c.tamed_baby}};
    for (const auto& [what, name] : creatures) {
      const report::CreatureRecord* record = const_cast<report::Report&>(report).Find(*name);
      // A creature with no record in the report was never spawned.
      fmt::print(out, "    {}  {}\n", what,
                 record ? FateOf(*record, world, outcomes) : "not spawned");
    }
  }
  // classes_left_out counts the named classes that did not fit into the world.
  if (world.classes_left_out > 0) {
    fmt::print(out, "\n  ({} more classes named in IgnoreDinos are not in this world; run a "
               "scenario that spawns them to see each)\n",
               world.classes_left_out);
  }
}

void PrintMatings(const report::Report& report, const PreviewWorld& world, std::ostream& out) {
  fmt::print(out,
             "\nMatings of a tamed egg-laying pair ({}), DroppedEggs as the plugin reads it: {}.\n"
             "Fertile eggs are dropped one by one within {} game units ({} m) of the mother{}; two "
             "more lie outside that range all along.\n",
             world.pair_label, world.gate, fmt::format("{:g}", world.range),
             fmt::format("{:g}", world.range / 100.0f),
             world.range_from_config ? ", the CheckForEggsRange in force"
                                     : " (the config gives the gate no range: a stand-in)");
  for (std::size_t i = 0; i < world.matings.size(); ++i) {
    const PreviewMating& m = world.matings[i];
    // Matings are matched by their second. The world schedules at most one mating per second, so
    // the first record found at that time is the right one.
    const auto it = std::find_if(report.matings.begin(), report.matings.end(),
                                 [&m](const report::MatingRecord& r) { return r.at == m.at; });
    // A planned mating with no matching record was not carried out; otherwise proceeded tells
    // whether it went ahead or was refused.
    fmt::print(out, "  at {:>3} s: {} inside the range: {}\n", m.at,
               report::CountText(static_cast<std::size_t>(m.eggs_inside), "egg"),
               it == report.matings.end() ? "not carried out"
               : it->proceeded            ? "proceeded"
                                          : "refused");
  }
}

}  // namespace

ExitStatus RunPreviewCommand(const PreviewArguments& arguments) {
  // Output paths are checked before anything runs, so a bad --report or --html path costs no run.
  if (!PrepareRun(arguments.report, arguments.html)) return ExitStatus::kUsage;
  std::string text;
  try {
    // An unreadable config is a usage error, and nothing has run yet at this point.
    text = text::ReadConfigInput(arguments.config);
  } catch (const text::InputError& error) {
    std::cerr << "tarnwick-sim: " << error.what() << "; nothing ran\n";
    return ExitStatus::kUsage;
  }
  // A missing plugin library is reported here, before the run starts.
  if (!std::filesystem::exists(arguments.plugin_library)) {
    std::cerr << "tarnwick-sim: no plugin library at " << arguments.plugin_library.string()
              << "\n";
    return ExitStatus::kFailed;
  }
  // The check's offered entries also feed the classes the world spawns.
  const check::ConfigCheck check = check::CheckConfigText(text, {});
  fmt::print(std::cout, "== tarnwick-sim preview: {} ==\n", text::ShownText(arguments.config));
  check::PrintConfigCheck(check, std::cout, "");
  const PreviewWorld world = BuildPreviewWorld(text, check);
  scenario::RunOptions options;
  options.scenario_name = "preview of " + arguments.config;
  options.plugin_library = arguments.plugin_library;
  // The run's clock starts at the host's current time, in seconds.
  options.now = static_cast<std::int64_t>(std::time(nullptr));
  options.config_text = text;
  options.config_origin = "preview " + arguments.config;
  const std::optional<report::Report> report =
      RunUnlessStopped(scenario::ParseScenario(world.scenario), options);
  // With no report, the run was stopped, and StoppedStatus gives the exit status for that.
  if (!report) return StoppedStatus();
  // Without the plugin there are no fates to explain, so only its headline is printed; FinishRun
  // still writes the report and page.
  if (!report->plugin_loaded) {
    fmt::print(std::cout, "\nThe plugin did not load: {}\n", report->plugin_headline);
  } else {
    PrintClasses(*report, world, std::cout);
    PrintMatings(*report, world, std::cout);
  }
  return FinishRun(*report, arguments.report, arguments.html, "the preview");
}

}  // namespace sim::server
