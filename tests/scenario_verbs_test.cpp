// The scenario verbs' table against the admin's documentation: every verb the parser takes has its
// row in docs/simulator.md, and the page documents no verb the parser does not take.
#include "sim/scenario/scenario_verbs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// The first column of the table headed "| Action | ...", each verb without its backquotes.
std::set<std::string> DocumentedVerbs(const std::filesystem::path& page) {
  std::ifstream in(page);
  std::set<std::string> verbs;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("| Action |", 0) == 0) {
      in_table = true;
    } else if (in_table && line.rfind("| `", 0) == 0) {
      const auto end = line.find('`', 3);
      verbs.insert(line.substr(3, end - 3));
    } else if (in_table && line.rfind("|", 0) != 0) {
      break;
    }
  }
  return verbs;
}

// A verb added to the table without its documentation (or a documented one dropped from the
// table) shows here by name.
TEST(ScenarioVerbs, EachVerbHasItsRowInTheSimulatorPage) {
  const std::filesystem::path page = std::filesystem::path(TW_SOURCE_DIR) / "docs/simulator.md";
  ASSERT_TRUE(std::filesystem::exists(page)) << page;
  const auto& names = sim::scenario::VerbNames();
  EXPECT_THAT(DocumentedVerbs(page),
              ::testing::ContainerEq(std::set<std::string>(names.begin(), names.end())));
}

}  // namespace
