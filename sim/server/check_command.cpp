/*
 * Reads each file named on the command line, or standard input for "-", within tarnwick-sim's
 * limits and runs the config check on its text. Every file ends in exactly one call to
 * CheckReport: Add for a check, AddUnreadable for a file that could not be read or checked.
 * CheckReport either prints each file at once or, with JSON, gathers them all. It also keeps the
 * worst exit status, and Finish is called once at the end to write the JSON and return that
 * status.
 */
#include "sim/server/check_command.h"

#include <algorithm>
#include <new>
#include <optional>

#include "sim/check/config_check_json.h"
#include "sim/text/input_file.h"

namespace sim::server {

namespace {

using Verdict = check::ConfigCheck::Verdict;

// Standard input whole, within the size and nesting limits of a config file; none, with the
// reason in `unreadable`, otherwise.
std::optional<std::string> ReadStandardInput(std::istream& in, std::string& unreadable) {
  std::string text;
  std::vector<char> buffer(64 * 1024);
  // Stops once the text passes the limit, so oversized input is caught after at most one extra 64
  // KiB chunk rather than read whole. A short last read still appends its gcount bytes before end
  // of file ends the loop.
  while (text.size() <= text::kMaxInputBytes && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  const std::string cannot = "cannot read standard input: ";
  // Only bad() means a failed read, because reaching the end also sets failbit. The size test
  // comes before the nesting test.
  if (in.bad()) {
    unreadable = cannot + "reading it failed";
  } else if (text.size() > text::kMaxInputBytes) {
    // Shifting right by 20 shows whole MiB, rounded down: a limit of 8,388,608 bytes shows as 8.
    unreadable = cannot + "it holds more than the " + std::to_string(text::kMaxInputBytes >> 20) +
                 " MiB tarnwick-sim reads from a config file";
  } else if (const auto fault = text::FindNestingFault(text)) {
    unreadable = cannot + "it is " + *fault + "; " + text::NestingLimit();
  }
  if (!unreadable.empty()) return std::nullopt;
  return text;
}

}  // namespace

CheckReport::CheckReport(bool strict, bool json, std::ostream& out, std::ostream& err)
    : strict_(strict), json_(json), out_(out), err_(err) {}

void CheckReport::Add(const std::string& name, const check::ConfigCheck& check) {
  // A refused config always fails; warnings fail only under strict, so an accepted file with
  // warnings passes otherwise.
  const bool failed = check.verdict == Verdict::kRefused || (strict_ && !check.warnings.empty());
  if (json_) {
    nlohmann::ordered_json entry = {{"file", name}};
    entry.update(check::ConfigCheckToJson(check));
    checked_.push_back(std::move(entry));
  } else {
    out_ << name << ":\n";
    check::PrintConfigCheck(check, out_, "  ");
    // The note appears only when the failure came from strict alone, not from a refusal.
    if (check.verdict != Verdict::kRefused && failed) {
      out_ << "  --strict: a warning counts as a failure\n";
    }
  }
  // Keeps the highest status seen, by the enum's order, so a later accepted file cannot lower it.
  if (failed) worst_ = std::max(worst_, ExitStatus::kFailed);
}

void CheckReport::AddUnreadable(const std::string& name, const std::string& why) {
  err_ << "tarnwick-sim: " << why << "\n";
  // The reason reaches err_ in both modes and also joins the list that the JSON document is made
  // from.
  checked_.push_back({{"file", name}, {"error", why}});
  worst_ = std::max(worst_, ExitStatus::kUsage);
}

ExitStatus CheckReport::Finish() {
  // Only with JSON does anything print here; in text mode each file was printed when added.
  if (json_) {
    // A file's text that is not UTF-8 shows as U+FFFD, as everywhere else.
    out_ << nlohmann::ordered_json{{"files", checked_}, {"exit", ExitCode(worst_)}}.dump(
                2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << "\n";
  }
  return worst_;
}

ExitStatus RunCheckCommand(const std::vector<std::string>& files, bool strict, std::istream& in,
                           std::ostream& out, std::ostream& err, bool json) {
  constexpr const char* kStandardInput = "(standard input)";
  CheckReport report(strict, json, out, err);
  // Standard input can be read only once, so a second "-" is reported as unreadable rather than
  // checked as empty.
  bool read_input = false;
  for (const std::string& file : files) {
    check::ConfigCheck check;
    std::string name = file;
    std::string unreadable;
    try {
      if (file == "-") {
        name = kStandardInput;
        if (read_input) {
          unreadable = "cannot read standard input: it was read already (give - once)";
        } else {
          read_input = true;
          std::optional<std::string> text = ReadStandardInput(in, unreadable);
          // When reading fails, `check` stays default, and `unreadable` already holds the reason.
          if (text) check = check::CheckConfigText(*text, {});
        }
      } else {
        // Its result is not kept, because CheckConfigFile opens the file again; a file outside the
        // limits ends in the InputError handled below.
        text::ReadConfigInput(file);  // only a regular file, within the size and nesting limits
        check = check::CheckConfigFile(file);
      }
      // Running out of memory during the check counts as unreadable (a usage status), not as a
      // verdict.
      if (check.out_of_memory) {
        unreadable = "cannot check the config " +
                     (file == "-" ? std::string("on standard input") : "file " + file) + ": " +
                     check.reason;
      } else if (file != "-" &&
                 (check.verdict == Verdict::kMissing || check.verdict == Verdict::kUnreadable)) {
        unreadable = "cannot read the config file " + file + ": it cannot be opened";
      }
    } catch (const text::InputError& error) {
      unreadable = error.what();
    } catch (const std::bad_alloc&) {  // reading the text itself, before the check could count
      unreadable = "cannot check the config " +
                   (file == "-" ? std::string("on standard input") : "file " + file) +
                   ": reading its text took more memory than tarnwick-sim could get";
    }
    if (unreadable.empty()) {
      report.Add(name, check);
    } else {
      report.AddUnreadable(name, unreadable);
    }
  }
  return report.Finish();
}

}  // namespace sim::server
