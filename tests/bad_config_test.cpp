// The bad configuration corpus against the real plugin, one file of each refusal kind (every file
// is refused by ReadConfig in bad_config_read_test.cpp): "tw.reload" on the console and over RCON
// refuses it, the log says what is wrong with it, and the settings read before keep culling and
// gating.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/bad_config_corpus.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::HasSubstr;

// The good configuration (good_config.json): interval 60 s, killed rather than removed, the Rex
// spared, and matings refused at two counted eggs within 800 units.
sim::CreatureSpec Rex(const std::string& name) {
  sim::CreatureSpec spec = WildBaby(name);
  spec.class_path = u"/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C";
  return spec;
}

class BadConfigTest : public SimTest, public ::testing::WithParamInterface<BadConfig> {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    const std::string good = ReadBytes(TestDataDir() / "good_config.json");
    ASSERT_FALSE(good.empty());
    WriteConfig(good);
    ASSERT_TRUE(LoadPlugin()) << load_error();
    admin_ = game().AddPlayer("admin", true);
    connection_ = game().OpenRconConnection("rcon-1");
  }

  void PutBadFileInPlace() {
    RemoveConfig();
    if (GetParam().file == kDirectoryCase) {
      std::filesystem::create_directory(ConfigPath());
      return;
    }
    const std::filesystem::path source = BadConfigDir() / GetParam().file;
    ASSERT_TRUE(std::filesystem::is_regular_file(source)) << source;
    std::filesystem::copy_file(source, ConfigPath());
  }

  // Two eggs that would hatch lie beside an egg-laying creature; true when its mating ran.
  bool MatingRan() {
    sim::CreatureSpec mother = WildBaby("mother");
    mother.baby = false;
    mother.team = 1;
    mother.lays_eggs = true;
    APrimalDinoCharacter* dino = game().Spawn(mother);
    for (const char* name : {"egg-1", "egg-2"}) {
      sim::DroppedItemSpec egg;
      egg.name = name;
      egg.location = FVector{100.0f, 0.0f, 0.0f};
      egg.hatches = u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
      game().Drop(egg);
    }
    game().TakeActions();
    game().Mate(dino, nullptr);
    const auto actions = game().TakeActions();
    return std::any_of(actions.begin(), actions.end(), [](const sim::GameAction& action) {
      return action.kind == sim::GameAction::kMatingRan;
    });
  }

  AShooterPlayerController* admin_ = nullptr;
  RCONClientConnection* connection_ = nullptr;
};

TEST_P(BadConfigTest, ReloadIsRefusedAndThePreviousSettingsStayInForce) {
  APrimalDinoCharacter* early = SpawnAndBeginPlay(WildBaby("early"));
  Advance(30);
  PutBadFileInPlace();

  EXPECT_EQ(host().commands().Console(admin_, "tw.reload"), sim::Dispatch::kRan);
  const auto chat = game().TakeChat();
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].text, "Tarnwick: Failed to reload config");
  EXPECT_EQ(chat[0].color.R, 1.0f);
  EXPECT_EQ(chat[0].color.G, 0.0f);

  EXPECT_EQ(host().commands().Rcon(connection_, 1207, "tw.reload"), sim::Dispatch::kRan);
  const auto replies = game().TakeRconReplies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].id, 1207);
  EXPECT_EQ(replies[0].body, "Tarnwick: Failed to reload config");

  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 2u) << "one critical line per refused reload";
  for (const std::string& line : lines) {
    EXPECT_THAT(line, HasSubstr("[Tarnwick][critical] Failed to reload config! \n "));
    EXPECT_THAT(line, HasSubstr(GetParam().expected));
  }

  // The old interval still holds for checks scheduled before and after the refusal, the old
  // ignore list still spares the Rex, and the old way of culling (a kill) is still used.
  APrimalDinoCharacter* late = SpawnAndBeginPlay(WildBaby("late"));
  APrimalDinoCharacter* rex = SpawnAndBeginPlay(Rex("rex"));
  Advance(29);
  EXPECT_STREQ(sim::Game::StateOf(early), "alive");
  Advance(1);
  EXPECT_STREQ(sim::Game::StateOf(early), "dead");
  Advance(29);
  EXPECT_STREQ(sim::Game::StateOf(late), "alive");
  Advance(1);
  EXPECT_STREQ(sim::Game::StateOf(late), "dead");
  EXPECT_STREQ(sim::Game::StateOf(rex), "alive");

  EXPECT_FALSE(MatingRan()) << "the old egg gate no longer refuses";
  EXPECT_EQ(PluginLogLines().size(), 2u) << "a setting read failed after the refusal";
}

INSTANTIATE_TEST_SUITE_P(OnePerKind, BadConfigTest, ::testing::ValuesIn(OneCasePerRefusalKind()),
                         CorpusCaseName);

}  // namespace
}  // namespace tw_test
