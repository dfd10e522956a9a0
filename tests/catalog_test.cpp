// The catalog of the game's creatures as tarnwick-sim reads it: the rows, the date, the look-ups
// by path, by name and by words, and the faults that stop a catalog from being read.
#include "sim/catalog/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/check/config_lint.h"
#include "sim/server/classes_command.h"

namespace {

using sim::catalog::Catalog;
using sim::catalog::Creature;
using sim::server::ExitStatus;

constexpr const char* kHead = "# a comment\n# date: 2026-03-04\nname\tclass_path\tmaps\tsources\n";

// Keeps the order the catalog returned, so the expectations check both which creatures match and
// their order.
std::vector<std::string> Names(const std::vector<const Creature*>& creatures) {
  std::vector<std::string> names;
  for (const Creature* creature : creatures) names.push_back(creature->name);
  return names;
}

TEST(Catalog, ReadsRowsDateAndLists) {
  // The first row ends in \r\n and a blank line follows it; both are expected to be read as if
  // absent, leaving two creatures.
  const Catalog catalog(std::string(kHead) +
                        "Rex\t/Game/A/Rex/Rex_BP.Rex_BP_C\tThe Island, Ragnarok\tone, two\r\n"
                        "\n"
                        "Tek Rex\t/Game/A/Rex/BionicRex_BP.BionicRex_BP_C\tThe Island\tone\n");
  EXPECT_EQ(catalog.date(), "2026-03-04");
  ASSERT_EQ(catalog.creatures().size(), 2u);
  const Creature& rex = catalog.creatures()[0];
  EXPECT_EQ(rex.class_path, "/Game/A/Rex/Rex_BP.Rex_BP_C");
  EXPECT_EQ(rex.maps, (std::vector<std::string>{"The Island", "Ragnarok"}));
  // Rex lists two sources and Tek Rex one; only Rex is expected to count as confirmed.
  EXPECT_TRUE(rex.confirmed());
  EXPECT_FALSE(catalog.creatures()[1].confirmed());
  EXPECT_EQ(catalog.ByPath("/Game/A/Rex/Rex_BP.Rex_BP_C"), &rex);
  // ByPath compares exactly: a path differing only in case finds nothing, while ByPathIgnoringCase
  // finds Rex.
  EXPECT_EQ(catalog.ByPath("/Game/A/Rex/rex_bp.rex_bp_C"), nullptr);
  EXPECT_EQ(Names(catalog.ByPathIgnoringCase("/game/a/rex/rex_bp.rex_bp_c")),
            std::vector<std::string>{"Rex"});
  // Named is expected to ignore case and leading spaces, and also to match the class name taken
  // from the path, as the next line shows.
  EXPECT_EQ(Names(catalog.Named(" TEK rex")), std::vector<std::string>{"Tek Rex"});
  EXPECT_EQ(Names(catalog.Named("bionicrex_bp_c")), std::vector<std::string>{"Tek Rex"});
  // ByClassName takes class names, not display names, so the display name "Tek Rex" finds nothing.
  EXPECT_TRUE(catalog.ByClassName("Tek Rex").empty());
  // Every word must match, ignoring case, in the name or the path: "bp" matches both rows through
  // their paths, and an empty list matches all rows.
  EXPECT_EQ(Names(catalog.Search({"rex"})), (std::vector<std::string>{"Rex", "Tek Rex"}));
  EXPECT_EQ(Names(catalog.Search({"tek", "rex"})), std::vector<std::string>{"Tek Rex"});
  EXPECT_EQ(Names(catalog.Search({"bp"})), (std::vector<std::string>{"Rex", "Tek Rex"}));
  EXPECT_EQ(Names(catalog.Search({"REX", "bionic"})), std::vector<std::string>{"Tek Rex"});
  EXPECT_EQ(catalog.Search({}).size(), 2u);
  // The entry drops the trailing _C from the path and wraps it in Blueprint'...'.
  EXPECT_EQ(sim::catalog::IgnoreEntryOf(rex), "Blueprint'/Game/A/Rex/Rex_BP.Rex_BP'");
}

// Each text must throw std::runtime_error whose message contains the fragment in `says`.
TEST(Catalog, RefusesMalformedText) {
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"name\tpath\n", "the header must be"},
      {"# date: 2026-03-04\n", "no header line"},
      {std::string(kHead) + "Rex\t/Game/A/Rex_BP.Rex_BP_C\tThe Island\n", "line 4: a row has 4"},
      {std::string(kHead) + "Rex\tRex_BP_C\tThe Island\ta\n", "not of the form"},
      {std::string(kHead) + "Rex\t/Game/A/Rex_BP.Rex_BP\tThe Island\ta\n", "not of the form"},
      {std::string(kHead) + "\t/Game/A/Rex_BP.Rex_BP_C\tThe Island\ta\n", "without a name"},
      {std::string(kHead) + "Rex\t/Game/A/Rex_BP.Rex_BP_C\tThe Island\ta\n" +
           "Rex 2\t/Game/A/Rex_BP.Rex_BP_C\tThe Island\ta\n",
       "given twice"},
      {std::string(kHead) + "Rex\t/Game/A/Rex_BP.Rex_BP_C\tThe Island\ta\n" +
           "r E x\t/Game/B/Rex_BP.Rex_BP_C\tThe Island\ta\n",
       "the name r E x is given twice"},
  };
  // ADD_FAILURE rather than an assertion, so the loop goes on and every case runs.
  for (const auto& c : cases) {
    try {
      Catalog catalog(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

// The catalog compiled in: dated, with the common creatures a population draws from among its
// rows.
TEST(Catalog, GameCatalogHoldsTheCommonCreatures) {
  const Catalog& game = Catalog::Game();
  // Only the length of the date is checked, so the test holds whatever date the catalog carries.
  EXPECT_EQ(game.date().size(), 10u);
  ASSERT_FALSE(sim::catalog::CommonIslandClasses().empty());
  for (const std::string& path : sim::catalog::CommonIslandClasses()) {
    ASSERT_NE(game.ByPath(path), nullptr) << path;
    const std::vector<std::string>& maps = game.ByPath(path)->maps;
    EXPECT_NE(std::find(maps.begin(), maps.end(), "The Island"), maps.end()) << path;
  }
}

}  // namespace

namespace {

// `classes`: every creature found is printed with the entry that spares it; none found exits 1
// and says what the catalog holds; --json gives each one's entry as the plugin's builder makes
// it.
TEST(ClassesCommand, PrintsReadyEntries) {
  std::ostringstream out;
  // Both words must match, so plain Rex is left out; each creature's line is expected to begin
  // with its name and two spaces.
  EXPECT_EQ(sim::server::RunClassesCommand({"tek", "REX"}, false, out), ExitStatus::kOk);
  const std::string tek =
      "\"" + sim::catalog::IgnoreEntryOf(*Catalog::Game().Named("Tek Rex").front()) + "\"";
  EXPECT_NE(out.str().find("\nTek Rex  ("), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(tek), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("\nRex  ("), std::string::npos) << out.str();

  std::ostringstream none;
  // No match exits with kFailed and gives the catalog's date.
  EXPECT_EQ(sim::server::RunClassesCommand({"wyvernx"}, false, none), ExitStatus::kFailed);
  EXPECT_NE(none.str().find("No creature of the catalog matching \"wyvernx\""), std::string::npos);
  EXPECT_NE(none.str().find("dated " + Catalog::Game().date()), std::string::npos);

  std::ostringstream json_out;
  // With no words every creature is listed, and each ignore_entry must equal what BlueprintPathFor
  // builds from its class_path.
  EXPECT_EQ(sim::server::RunClassesCommand({}, true, json_out), ExitStatus::kOk);
  const nlohmann::json document = nlohmann::json::parse(json_out.str());
  EXPECT_EQ(document["catalog_date"], Catalog::Game().date());
  ASSERT_EQ(document["creatures"].size(), Catalog::Game().creatures().size());
  for (const nlohmann::json& creature : document["creatures"]) {
    EXPECT_EQ(creature["ignore_entry"],
              sim::check::BlueprintPathFor(creature["class_path"].get<std::string>()));
  }
}

}  // namespace
