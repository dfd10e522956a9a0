/*
 * Reads the bad configuration manifest once into a shared static. From it, the code builds the
 * test corpus, a report of the corpus's inconsistencies, a reduced set of one case per family and
 * refusal kind, and GoogleTest case names. ReadManifest gathers both the parsed cases and the
 * problems it met. BadConfigCorpus appends the directory case, and CorpusProblems checks the
 * listed names against what the folder holds.
 */
#include "tests/support/bad_config_corpus.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace tw_test {

namespace {

struct Manifest {
  std::vector<BadConfig> cases;
  std::vector<std::string> problems;
};

// Each line must split at its first tab into a nonempty file and a nonempty expected text, so
// "a.json<tab>bad" gives {"a.json", "bad"}. A line starting or ending with that tab becomes a
// problem naming its 1-based line number. Any later tabs stay in the expected text.
Manifest ReadManifest() {
  Manifest manifest;
  const std::filesystem::path path = BadConfigDir() / "manifest.tsv";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    manifest.problems.push_back("cannot read " + path.string());
    return manifest;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Drops the carriage return of a CRLF line so it never ends up in the expected text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
      manifest.problems.push_back("manifest.tsv line " + std::to_string(number) +
                                  " is not FILE<tab>EXPECTED: \"" + line + "\"");
      continue;
    }
    manifest.cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  if (manifest.cases.empty()) manifest.problems.push_back("manifest.tsv lists no file");
  return manifest;
}

const Manifest& TheManifest() {
  // Parsed once, on first use, and shared by the corpus and the problem report.
  static const Manifest manifest = ReadManifest();
  return manifest;
}

// What the refusal says, without the key it names: every type fault is one kind.
std::string RefusalKind(const BadConfig& c) {
  const std::string type_fault = "type must be";
  if (c.expected.find(type_fault) != std::string::npos) return type_fault;
  return c.expected;
}

}  // namespace

void PrintTo(const BadConfig& c, std::ostream* os) { *os << c.file; }

std::filesystem::path TestDataDir() { return TW_TEST_DATA_DIR; }

std::filesystem::path BadConfigDir() { return TestDataDir() / "bad_configs"; }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<BadConfig>& BadConfigCorpus() {
  static const std::vector<BadConfig> corpus = [] {
    std::vector<BadConfig> cases = TheManifest().cases;
    cases.push_back({kDirectoryCase, "Can't open config.json"});
    return cases;
  }();
  return corpus;
}

std::vector<std::string> CorpusProblems() {
  std::vector<std::string> problems = TheManifest().problems;
  // With no cases, every folder entry would count as unlisted, so only the manifest's own problems
  // are reported.
  if (TheManifest().cases.empty()) return problems;
  std::set<std::string> listed;
  for (const BadConfig& c : TheManifest().cases) {
    if (!listed.insert(c.file).second) problems.push_back(c.file + " is listed twice");
    if (!std::filesystem::is_regular_file(BadConfigDir() / c.file)) {
      problems.push_back(c.file + " is listed but missing");
    }
  }
  std::error_code error;
  // The error_code form reports an unlistable folder below instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(BadConfigDir(), error)) {
    const std::string name = entry.path().filename().string();
    if (name != "manifest.tsv" && !listed.count(name)) {
      problems.push_back(name + " is in the folder but not in manifest.tsv");
    }
  }
  if (error) problems.push_back("cannot list " + BadConfigDir().string() + ": " + error.message());
  return problems;
}

std::vector<BadConfig> OneCasePerRefusalKind() {
  std::vector<BadConfig> chosen;
  std::set<std::string> seen;
  for (const BadConfig& c : BadConfigCorpus()) {
    // The name up to its first underscore: "truncated_0001.json" gives "truncated". A name with no
    // underscore, such as the directory case, is its own family.
    const std::string family = c.file.substr(0, c.file.find('_'));
    if (seen.insert(family + '\n' + RefusalKind(c)).second) chosen.push_back(c);
  }
  return chosen;
}

std::string CorpusCaseName(const ::testing::TestParamInfo<BadConfig>& info) {
  std::string name =
      info.param.file == kDirectoryCase ? "directory_in_place_of_file" : info.param.file;
  // "truncated_0001.json" becomes "truncated_0001", and then every non-alphanumeric character left
  // becomes an underscore.
  if (name.ends_with(".json")) name.resize(name.size() - 5);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

}  // namespace tw_test
