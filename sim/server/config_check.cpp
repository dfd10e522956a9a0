/*
 * Judges a config.json with the plugin's own parser, problem finder and validator, then the lint,
 * and turns the resulting ConfigCheck into text for an admin. CheckConfigFile fills the verdict,
 * reason, problems and warnings. LoadBlocker, VerdictLine and PrintConfigCheck only read that
 * result, and the latter two reuse LoadBlocker's wording for a file that stops the plugin from
 * starting. RunCheckCommand first puts the file through ReadConfigInput's limits, then checks and
 * prints it and maps the verdict to 0, 1 or 2.
 */
#include "sim/server/config_check.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <regex>
#include <system_error>

#include "sim/server/config_lint.h"
#include "sim/server/input_file.h"
#include "src/core/config_rules.h"

namespace sim::server {

namespace {

namespace fs = std::filesystem;
using Verdict = ConfigCheck::Verdict;

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." as
// "(line 3, column 5): syntax error ...".
std::string WhereAndWhat(const std::string& parse_error) {
  // Static, so the pattern is compiled once; group 1 is the location and group 2 the message after
  // it.
  static const std::regex kAt(R"(parse error at (line \d+, column \d+): (.*))");
  std::smatch match;
  if (std::regex_search(parse_error, match, kAt))
    return "(" + match[1].str() + "): " + match[2].str();
  // With no location in the message, only the "[...] " prefix is cut off; with no bracket either,
  // the whole message follows the ": ".
  const auto bracket = parse_error.find("] ");
  return ": " + (bracket == std::string::npos ? parse_error : parse_error.substr(bracket + 2));
}

// Plural(1, "warning") gives "1 warning"; Plural(0, ...) and Plural(2, ...) give "0 warnings" and
// "2 warnings".
std::string Plural(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

}  // namespace

ConfigCheck CheckConfigFile(const fs::path& path) {
  ConfigCheck check;
  std::error_code ignored;
  // The error_code overload keeps exists from throwing, and the untouched check keeps its default
  // verdict kMissing.
  if (!fs::exists(path, ignored)) return check;
  nlohmann::json document;
  try {
    document = tarnwick::ParseConfigFile(path.string());
  } catch (const nlohmann::json::parse_error& error) {
    check.verdict = Verdict::kRefused;
    check.not_json = true;
    check.reason = error.what();
    return check;
  } catch (const std::exception& error) {
    check.verdict = Verdict::kUnreadable;
    check.reason = error.what();
    return check;
  }
  check.problems = tarnwick::FindConfigProblems(document);
  // The verdict rests on the problems alone; ValidateConfig is run only for its message, so reason
  // stays empty when it does not throw. The lint runs whatever the verdict.
  check.verdict = check.problems.empty() ? Verdict::kAccepted : Verdict::kRefused;
  try {
    tarnwick::ValidateConfig(document);  // what "tw.reload" throws for this document
  } catch (const std::exception& error) {
    check.reason = error.what();
  }
  check.warnings = LintConfig(document);
  return check;
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted:
      return "accepted";
    case Verdict::kRefused:
      return "refused";
    case Verdict::kMissing:
      return "missing";
    case Verdict::kUnreadable:
      return "unreadable";
  }
  // Reached only with a value outside the four enumerators.
  return "missing";
}

std::string LoadBlocker(const ConfigCheck& check) {
  switch (check.verdict) {
    case Verdict::kMissing:
      return "config.json is missing (the plugin needs ArkApi/Plugins/Tarnwick/config.json to "
             "start)";
    case Verdict::kUnreadable:
      return "config.json cannot be opened (is it a folder, or not readable?)";
    case Verdict::kRefused:
      // A file refused for a bad value still lets the plugin start, so only a JSON syntax error
      // blocks it here.
      return check.not_json ? "config.json is not valid JSON " + WhereAndWhat(check.reason) : "";
    case Verdict::kAccepted:
      return "";
  }
  return "";
}

std::string VerdictLine(const ConfigCheck& check) {
  switch (check.verdict) {
    case Verdict::kAccepted:
      return "accepted by the plugin, " +
             (check.warnings.empty() ? "no warnings" : Plural(check.warnings.size(), "warning"));
    case Verdict::kRefused:
      return "refused by the plugin: " + (check.not_json ? LoadBlocker(check) : check.reason);
    case Verdict::kMissing:
    case Verdict::kUnreadable:
      return LoadBlocker(check);
  }
  return "";
}

// Warnings print after every verdict, but only a parsed file has any, since the lint runs only
// after a successful parse.
void PrintConfigCheck(const ConfigCheck& check, std::ostream& out, const std::string& indent) {
  const std::string reload_refuses =
      "\"tw.reload\" answers \"Tarnwick: Failed to reload config\" and keeps the settings in force";
  switch (check.verdict) {
    case Verdict::kAccepted:
      out << indent << VerdictLine(check) << "\n";
      break;
    case Verdict::kMissing:
    case Verdict::kUnreadable:
      out << indent << LoadBlocker(check) << ": the plugin does not start with it, and "
          << reload_refuses << "\n";
      break;
    case Verdict::kRefused:
      if (check.not_json) {
        out << indent << VerdictLine(check) << "\n"
            << indent << "  at server start the plugin does not load (no culling, no mating "
            << "gate, no tw.reload) until the server restarts with a valid file; " << reload_refuses
            << "\n"
            << indent << "  the plugin logs: " << check.reason << "\n";
      } else {
        out << indent << "refused by the plugin, " << Plural(check.problems.size(), "problem")
            << ": " << reload_refuses << "; at server start the plugin loads, logs the problems, "
            << "and each setting below fails where it is read (no cull, the mating proceeds)\n";
        for (const std::string& problem : check.problems) {
          out << indent << "  problem: " << problem << "\n";
        }
      }
      break;
  }
  for (const std::string& warning : check.warnings) {
    out << indent << "  warning: " << warning << "\n";
  }
}

int RunCheckCommand(const fs::path& file, bool strict, std::ostream& out, std::ostream& err) {
  try {
    // ReadConfigInput throws InputError for a file that is not regular or breaks a limit, and that
    // is reported before any check runs.
    ReadConfigInput(file);  // only a regular file, within the size and nesting limits
  } catch (const InputError& error) {
    err << "tarnwick-sim: " << error.what() << "\n";
    return 2;
  }
  const ConfigCheck check = CheckConfigFile(file);
  if (check.verdict == Verdict::kMissing || check.verdict == Verdict::kUnreadable) {
    std::error_code ignored;
    err << "tarnwick-sim: cannot read " << file.string() << ": "
        << (check.verdict == Verdict::kMissing ? "no such file"
            : fs::is_directory(file, ignored)  ? "it is a folder"
                                               : "it cannot be opened")
        << "\n";
    return 2;
  }
  out << file.string() << ":\n";
  PrintConfigCheck(check, out, "  ");
  // A refused file fails with or without --strict; --strict only turns warnings on an accepted
  // file into a failure.
  if (check.verdict == Verdict::kRefused) return 1;
  if (strict && !check.warnings.empty()) {
    out << "  --strict: a warning counts as a failure\n";
    return 1;
  }
  return 0;
}

}  // namespace sim::server
