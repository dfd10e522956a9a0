#include "sim/web/check_page.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

#include "sim/server/check_command.h"
#include "sim/server/classes_command.h"
#include "sim/text/input_file.h"
#include "sim/text/shown_text.h"

namespace sim::web {

namespace {

namespace fs = std::filesystem;

// Where a dropped file is put for its check: the page's own file system, in memory.
const fs::path kDropFolder = "/dropped";
constexpr const char* kStandardInput = "(standard input)";

using Command = std::function<void(std::ostream& out, std::ostream& err)>;

// What `command` prints, shown as tarnwick-sim's main shows it: standard output, and with text
// standard error after it (a JSON document holds what is said there too). A failure the program
// would end on (memory running out) is answered as a file that cannot be checked, `name`.
std::string Printed(bool json, const std::string& name, const std::string& what,
                    const Command& command) {
  std::ostringstream out;
  std::ostringstream err;
  {
    const text::ShownOutput shown_out(out);
    const text::ShownOutput shown_err(err);
    try {
      command(out, err);
    } catch (const std::exception& error) {
      server::CheckReport report(false, json, out, err);
      report.AddUnreadable(name, "cannot check " + what + ": " + error.what());
      report.Finish();
    }
  }
  return json ? out.str() : out.str() + err.str();
}

// The name a dropped file is checked under: its own, unless the command line would take it for
// something else ("-" is standard input) or it cannot name a file in a folder.
std::string FileName(std::string_view name) {
  if (name == "-") return "./-";
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return "dropped-config.json";
  }
  return std::string(name);
}

}  // namespace

std::string CheckDroppedFile(std::string_view name, std::string_view bytes, bool json) {
  const std::string file = FileName(name);
  std::error_code ignored;
  fs::create_directories(kDropFolder, ignored);
  fs::current_path(kDropFolder, ignored);
  {
    std::ofstream out(kDropFolder / file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string answer =
      Printed(json, file, "the config file " + file, [&](std::ostream& out, std::ostream& err) {
        std::istringstream no_input;
        server::RunCheckCommand({file}, false, no_input, out, err, json);
      });
  fs::remove(kDropFolder / file, ignored);
  return answer;
}

std::string RefuseDroppedFile(std::string_view name, std::uint64_t size, bool json) {
  const std::string file = FileName(name);
  try {
    text::RequireInputSize(file, "config file", size);
    return "";
  } catch (const text::InputError& error) {
    return Printed(json, file, "", [&](std::ostream& out, std::ostream& err) {
      server::CheckReport report(false, json, out, err);
      report.AddUnreadable(file, error.what());
      report.Finish();
    });
  }
}

std::string CheckPastedText(std::string_view text, bool json) {
  return Printed(json, kStandardInput, "standard input", [&](std::ostream& out, std::ostream& err) {
    std::istringstream in{std::string(text)};
    server::RunCheckCommand({"-"}, false, in, out, err, json);
  });
}

std::string FindClasses(std::string_view words) {
  std::vector<std::string> cut;
  std::istringstream in{std::string(words)};
  for (std::string word; in >> word;) cut.push_back(word);
  return Printed(true, "", "", [&](std::ostream& out, std::ostream&) {
    server::RunClassesCommand(cut, /*json=*/true, out);
  });
}

}  // namespace sim::web
