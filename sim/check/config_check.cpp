#include "sim/check/config_check.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <system_error>

#include "sim/check/config_check_json.h"
#include "sim/check/config_lint.h"
#include "sim/text/input_file.h"
#include "src/core/config_rules.h"

namespace sim::server {

namespace {

namespace fs = std::filesystem;
using Verdict = ConfigCheck::Verdict;

// The JSON library's error for a number beyond its range ("number overflow parsing '1e400'").
constexpr int kJsonNumberOverflow = 406;

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." as
// "(line 3, column 5): syntax error ...".
std::string WhereAndWhat(const std::string& parse_error) {
  static const std::regex kAt(R"(parse error at (line \d+, column \d+): (.*))");
  std::smatch match;
  if (std::regex_search(parse_error, match, kAt))
    return "(" + match[1].str() + "): " + match[2].str();
  const auto bracket = parse_error.find("] ");
  return ": " + (bracket == std::string::npos ? parse_error : parse_error.substr(bracket + 2));
}

std::string Plural(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// Standard input whole, within the size and nesting limits of a config file; none, with the
// reason in `unreadable`, otherwise.
std::optional<std::string> ReadStandardInput(std::istream& in, std::string& unreadable) {
  std::string text;
  std::vector<char> buffer(64 * 1024);
  while (text.size() <= kMaxInputBytes && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  const std::string cannot = "cannot read standard input: ";
  if (in.bad()) {
    unreadable = cannot + "reading it failed";
  } else if (text.size() > kMaxInputBytes) {
    unreadable = cannot + "it holds more than the " + std::to_string(kMaxInputBytes >> 20) +
                 " MiB tarnwick-sim reads from a config file";
  } else if (const auto fault = FindNestingFault(text)) {
    unreadable = cannot + "it is " + *fault + "; " + NestingLimit();
  }
  if (!unreadable.empty()) return std::nullopt;
  return text;
}

// The plugin's verdict on a text, which `read` reads as the plugin does, then the lints: of the
// text itself when it is at hand, and of the document.
ConfigCheck Judge(const std::optional<std::string_view>& text,
                  const std::function<nlohmann::json()>& read,
                  const std::vector<std::string>& known_classes) {
  ConfigCheck check;
  nlohmann::json document;
  try {
    document = read();
  } catch (const nlohmann::json::exception& error) {  // a syntax error, or a number too large
    check.verdict = Verdict::kRefused;
    check.not_json = true;
    check.number_too_large = error.id == kJsonNumberOverflow;
    check.reason = error.what();
    if (text) check.hint = LintConfigText(*text).hint;
    return check;
  } catch (const std::exception& error) {
    check.verdict = Verdict::kUnreadable;
    check.reason = error.what();
    return check;
  }
  check.problems = tarnwick::FindConfigProblems(document);
  check.verdict = check.problems.empty() ? Verdict::kAccepted : Verdict::kRefused;
  try {
    tarnwick::ValidateConfig(document);  // what "tw.reload" throws for this document
  } catch (const std::exception& error) {
    check.reason = error.what();
  }
  if (text) check.warnings = LintConfigText(*text).warnings;
  ConfigLint lint = LintConfig(document, known_classes);
  for (std::string& warning : lint.warnings) check.warnings.push_back(std::move(warning));
  check.notes = std::move(lint.notes);
  check.offered = std::move(lint.offered);
  return check;
}

}  // namespace

ConfigCheck CheckConfigFile(const fs::path& path) { return CheckConfigFile(path, {}); }

ConfigCheck CheckConfigFile(const fs::path& path, const std::vector<std::string>& known_classes) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return ConfigCheck{};
  // The text for the lint, read as tarnwick-sim reads any file: only a regular one, up to its
  // size limit. What the plugin makes of the file is its own reader's business either way.
  std::optional<std::string> text;
  try {
    text = ReadInputFile(path, "config file");
  } catch (const InputError&) {
  }
  return Judge(
      text, [&path] { return tarnwick::ParseConfigFile(path.string()); }, known_classes);
}

ConfigCheck CheckConfigText(std::string_view text, const std::vector<std::string>& known_classes) {
  return Judge(
      text,
      [text] {
        std::istringstream in{std::string(text)};
        return tarnwick::ParseConfigStream(in);
      },
      known_classes);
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
  return "missing";
}

std::string LoadBlocker(const ConfigCheck& check) {
  switch (check.verdict) {
    case Verdict::kMissing:
      return "config.json is missing (the plugin needs ArkApi/Plugins/Tarnwick/config.json to "
             "start)";
    case Verdict::kUnreadable:
      return "config.json cannot be opened (is it a folder, not a regular file, or not "
             "readable?)";
    case Verdict::kRefused: {
      if (!check.not_json) return "";
      const std::string what = check.number_too_large
                                   ? "config.json holds a number too large to read"
                                   : "config.json is not valid JSON";
      if (check.hint) return what + " (" + PlaceText(check.hint->at) + "): " + check.hint->what;
      return what + " " + WhereAndWhat(check.reason);
    }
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
  for (const std::string& note : check.notes) out << indent << "  note: " << note << "\n";
}

int RunCheckCommand(const std::vector<std::string>& files, bool strict, std::istream& in,
                    std::ostream& out, std::ostream& err, bool json) {
  constexpr const char* kStandardInput = "(standard input)";
  int worst = 0;
  bool read_input = false;
  nlohmann::ordered_json checked = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    ConfigCheck check;
    std::string name = file;
    std::string unreadable;
    if (file == "-") {
      name = kStandardInput;
      if (read_input) {
        unreadable = "cannot read standard input: it was read already (give - once)";
      } else {
        read_input = true;
        std::optional<std::string> text = ReadStandardInput(in, unreadable);
        if (text) check = CheckConfigText(*text, {});
      }
    } else {
      try {
        ReadConfigInput(file);  // only a regular file, within the size and nesting limits
        check = CheckConfigFile(file);
        if (check.verdict == Verdict::kMissing || check.verdict == Verdict::kUnreadable) {
          unreadable = "cannot read the config file " + file + ": it cannot be opened";
        }
      } catch (const InputError& error) {
        unreadable = error.what();
      }
    }
    if (!unreadable.empty()) {
      err << "tarnwick-sim: " << unreadable << "\n";
      checked.push_back({{"file", name}, {"error", unreadable}});
      worst = std::max(worst, 2);
      continue;
    }
    const bool failed = check.verdict == Verdict::kRefused || (strict && !check.warnings.empty());
    if (json) {
      nlohmann::ordered_json entry = {{"file", name}};
      entry.update(ConfigCheckToJson(check));
      checked.push_back(std::move(entry));
    } else {
      out << name << ":\n";
      PrintConfigCheck(check, out, "  ");
      if (check.verdict != Verdict::kRefused && failed) {
        out << "  --strict: a warning counts as a failure\n";
      }
    }
    if (failed) worst = std::max(worst, 1);
  }
  if (json) {
    // A file's text that is not UTF-8 shows as U+FFFD, as everywhere else.
    out << nlohmann::ordered_json{{"files", checked}, {"exit", worst}}.dump(
               2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << "\n";
  }
  return worst;
}

}  // namespace sim::server
