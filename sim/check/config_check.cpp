#include "sim/check/config_check.h"

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <new>
#include <nlohmann/json.hpp>
#include <regex>
#include <streambuf>
#include <system_error>

#include "sim/check/config_lint.h"
#include "sim/check/config_refusal.h"
#include "sim/text/input_file.h"
#include "src/core/config_rules.h"

namespace sim::check {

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

// ---- the judgement -----------------------------------------------------------------------------

// Lets the document go by the plugin's ReleaseDocument: a check of a list of millions needs no
// memory to end.
class DocumentRelease {
 public:
  explicit DocumentRelease(nlohmann::json& document) : document_(document) {}
  ~DocumentRelease() { tarnwick::ReleaseDocument(document_); }
  DocumentRelease(const DocumentRelease&) = delete;
  DocumentRelease& operator=(const DocumentRelease&) = delete;

 private:
  nlohmann::json& document_;
};

// The plugin's verdict on a config, which `read` reads as the plugin does, then the lints of the
// document and, when the text was at hand, `text`'s (LintConfigText's findings, made before the
// document, so that the text and the document are never held at once).
ConfigCheck Judge(const std::optional<TextFindings>& text,
                  const std::function<nlohmann::json()>& read,
                  const std::vector<std::string>& known_classes) {
  ConfigCheck check;
  nlohmann::json document;
  const DocumentRelease release(document);
  try {
    document = read();
  } catch (const nlohmann::json::exception& error) {  // a syntax error, or a number too large
    check.verdict = Verdict::kRefused;
    check.not_json = true;
    check.number_too_large = error.id == kJsonNumberOverflow;
    check.reason = error.what();
    if (text) check.hint = text->hint;
    return check;
  } catch (const std::bad_alloc&) {
    throw;  // the check's own failure, not the file's: CheckGuarded says so
  } catch (const std::exception& error) {
    check.verdict = Verdict::kUnreadable;
    check.reason = error.what();
    return check;
  }
  tarnwick::ConfigProblems problems = tarnwick::FindConfigProblems(document, kShownFindings);
  check.problems = std::move(problems.first);
  check.more_problems = problems.total - check.problems.size();
  check.verdict = problems.total == 0 ? Verdict::kAccepted : Verdict::kRefused;
  try {
    tarnwick::ValidateConfig(document);  // what "tw.reload" throws for this document
  } catch (const std::exception& error) {
    check.reason = error.what();
  }
  if (check.verdict == Verdict::kRefused) {
    check.advice = AdviseOnTypes(document, check.problems);
    check.consequences = Consequences(document, problems.named);
  }
  ConfigLint lint;
  if (text) {
    for (const std::string& warning : text->warnings) lint.warnings.Add(warning);
  }
  LintConfig(document, known_classes, lint);
  check.more_warnings = lint.warnings.more();
  check.warnings = lint.warnings.TakeKept();
  check.more_notes = lint.notes.more();
  check.notes = lint.notes.TakeKept();
  check.offered = std::move(lint.offered);
  return check;
}

// `judge()`, or when it runs out of memory, the check that says so: the file's `bytes` and, when
// they were counted, its values.
ConfigCheck CheckGuarded(const std::function<ConfigCheck(std::size_t& values)>& judge,
                         std::uint64_t bytes) {
  std::size_t values = 0;
  try {
    return judge(values);
  } catch (const std::bad_alloc&) {
    ConfigCheck check;
    check.verdict = Verdict::kUnreadable;
    check.out_of_memory = true;
    const std::string size = fmt::format("{} bytes", bytes);
    check.reason = "holding its " +
                   (values ? fmt::format("{} JSON values ({})", values, size) : size) +
                   " took more memory than tarnwick-sim could get; the plugin's reader holds "
                   "every value too, so a server needs at least as much to load it";
    return check;
  }
}

// A stream over text that stays where it is: the plugin's reader reads it without a copy.
class TextStreamBuffer : public std::streambuf {
 public:
  explicit TextStreamBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // read only: no put area is ever set
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

ConfigCheck CheckConfigFile(const fs::path& path) { return CheckConfigFile(path, {}); }

ConfigCheck CheckConfigFile(const fs::path& path, const std::vector<std::string>& known_classes) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return ConfigCheck{};
  const std::uintmax_t size = fs::file_size(path, ignored);
  return CheckGuarded(
      [&](std::size_t& values) {
        // The text for the lint, read as tarnwick-sim reads any file: only a regular one, up to
        // its size limit, and let go before the plugin's reader builds its document. What the
        // plugin makes of the file is its own reader's business either way.
        std::optional<TextFindings> findings;
        {
          std::optional<std::string> text;
          try {
            text = text::ReadInputFile(path, "config file");
          } catch (const text::InputError&) {
          }
          if (text) findings = LintConfigText(*text);
        }
        if (findings) values = findings->values;
        return Judge(
            findings, [&path] { return tarnwick::ParseConfigFile(path.string()); }, known_classes);
      },
      size == static_cast<std::uintmax_t>(-1) ? 0 : size);
}

ConfigCheck CheckConfigText(std::string_view text, const std::vector<std::string>& known_classes) {
  return CheckGuarded(
      [&](std::size_t& values) {
        const std::optional<TextFindings> findings = LintConfigText(text);
        values = findings->values;
        return Judge(
            findings,
            [text] {
              TextStreamBuffer buffer(text);
              std::istream in(&buffer);
              return tarnwick::ParseConfigStream(in);
            },
            known_classes);
      },
      text.size());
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
      if (check.out_of_memory) return "config.json could not be checked: " + check.reason;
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
  const std::size_t warnings = check.warnings.size() + check.more_warnings;
  switch (check.verdict) {
    case Verdict::kAccepted:
      return "accepted by the plugin, " +
             (warnings == 0 ? "no warnings" : Plural(warnings, "warning"));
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
      "\"tw.reload\" answers \"Tarnwick: Failed to reload config\" and keeps the settings in "
      "force";
  const auto more = [&out, &indent](std::size_t count, const char* what) {
    if (count > 0) out << indent << "  and " << count << " more " << what << ", not listed\n";
  };
  switch (check.verdict) {
    case Verdict::kAccepted:
      out << indent << VerdictLine(check) << "\n";
      break;
    case Verdict::kMissing:
      out << indent << LoadBlocker(check) << ": the plugin does not start without it, and "
          << reload_refuses << "\n";
      break;
    case Verdict::kUnreadable:
      out << indent << LoadBlocker(check);
      if (!check.out_of_memory) {
        out << ": the plugin does not start until it can open the file, and " << reload_refuses;
      }
      out << "\n";
      break;
    case Verdict::kRefused:
      if (check.not_json) {
        out << indent << VerdictLine(check) << "\n"
            << indent << "  at server start the plugin does not load (no culling, no mating "
            << "gate, no tw.reload) until the server restarts with a valid file; " << reload_refuses
            << "\n"
            << indent << "  the plugin logs: " << check.reason << "\n";
      } else {
        const std::size_t problems = check.problems.size() + check.more_problems;
        out << indent << "refused by the plugin, " << Plural(problems, "problem") << ": "
            << reload_refuses << "; at server start the plugin loads with it anyway, logs the "
            << "problems, and each bad setting fails where it is read:\n";
        for (const std::string& consequence : check.consequences) {
          out << indent << "  " << consequence << "\n";
        }
        for (std::size_t i = 0; i < check.problems.size(); ++i) {
          out << indent << "  problem: " << check.problems[i];
          if (i < check.advice.size() && !check.advice[i].empty()) out << "; " << check.advice[i];
          out << "\n";
        }
        more(check.more_problems, check.more_problems == 1 ? "problem" : "problems");
      }
      break;
  }
  for (const std::string& warning : check.warnings) {
    out << indent << "  warning: " << warning << "\n";
  }
  more(check.more_warnings, check.more_warnings == 1 ? "warning" : "warnings");
  for (const std::string& note : check.notes) out << indent << "  note: " << note << "\n";
  more(check.more_notes, check.more_notes == 1 ? "note" : "notes");
}

}  // namespace sim::check
