// What the host sees of the plugin's attach and detach, on the real plugin library loaded through
// the simulated loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "sim/host/teardown_log.h"
#include "src/host/dll_entry.h"
#include "tests/support/loaded_library.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What Unload asks of the host, in order, every time.
const std::vector<std::string> kUnloadCalls = {
    "UnregisterConsoleCommand tw.reload", "UnregisterRconCommand tw.reload",
    "RemoveHook APrimalDinoCharacter.BeginPlay", "RemoveHook APrimalDinoCharacter.DoMate"};

class PluginLifecycleTest : public SimTest {};

// Attach registers the command twice and installs both detours, in that order; detach takes all
// four back in its own order, and the host is left with nothing of the plugin's.
TEST_F(PluginLifecycleTest, LoadAndUnloadMakeTheirCallsInOrder) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin()) << load_error();
  EXPECT_THAT(host().TakeJournal(),
              ElementsAre("RegisterConsoleCommand tw.reload", "RegisterRconCommand tw.reload",
                          "InstallHook APrimalDinoCharacter.BeginPlay",
                          "InstallHook APrimalDinoCharacter.DoMate"));
  EXPECT_THAT(host().commands().ConsoleNames(), ElementsAre("tw.reload"));
  EXPECT_THAT(host().commands().RconNames(), ElementsAre("tw.reload"));
  EXPECT_THAT(host().commands().TimerIds(), IsEmpty()) << "the scheduler is made by the first creature";
  EXPECT_EQ(host().hooks().Detours("APrimalDinoCharacter.BeginPlay").size(), 1u);
  EXPECT_EQ(host().hooks().Detours("APrimalDinoCharacter.DoMate").size(), 1u);
  EXPECT_THAT(PluginLogLines(), IsEmpty()) << "a good load writes no log line";

  UnloadPlugin();
  EXPECT_THAT(host().TakeJournal(),
              ElementsAreArray(kUnloadCalls));
  EXPECT_TRUE(host().commands().empty());
  EXPECT_TRUE(host().hooks().empty());
  EXPECT_THAT(host().hooks().refusals(), IsEmpty());
}

// Without a configuration file the attach fails at the read: the logger exists and says why, no
// command and no hook were registered, and the loader's detach asks for all four removals.
TEST_F(PluginLifecycleTest, MissingConfigFailsTheAttachAndRegistersNothing) {
  EXPECT_FALSE(LoadPlugin());
  EXPECT_THAT(load_error(), HasSubstr("attach reported failure"));
  EXPECT_THAT(host().TakeJournal(),
              ElementsAreArray(kUnloadCalls));
  EXPECT_TRUE(host().commands().empty());
  EXPECT_TRUE(host().hooks().empty());
  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("[Tarnwick][critical] Load failed: Can't open config.json"));
  EXPECT_FALSE(loader().loaded());

  // The game runs on without the plugin: BeginPlay schedules nothing, matings proceed.
  sim::CreatureSpec egg_layer = WildBaby("rex");
  egg_layer.lays_eggs = true;
  APrimalDinoCharacter* dino = SpawnAndBeginPlay(egg_layer);
  game().Mate(dino, nullptr);
  EXPECT_THAT(host().commands().TimerIds(), IsEmpty());
  EXPECT_EQ(game().actions().back().kind, sim::GameAction::kMatingRan);
}

// A library that never saw a creature never made its scheduler: detach registers and unregisters
// no timer callback. One that did unregisters it at teardown, after Unload.
TEST_F(PluginLifecycleTest, SchedulerTickIsRegisteredByTheFirstCreatureAndRemovedAtTeardown) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  host().TakeJournal();
  SpawnAndBeginPlay(WildBaby("a"));
  SpawnAndBeginPlay(WildBaby("b"));
  EXPECT_THAT(host().TakeJournal(), ElementsAre("RegisterTimerCallback TW.HelperTimer.Update"));
  UnloadPlugin();
  const auto journal = host().TakeJournal();
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal.back(), "UnregisterTimerCallback TW.HelperTimer.Update");
}

// Thread notifications change nothing and report success, whether the entry point is called
// with them directly or (where the loader sends them) a thread starts and ends in the process.
TEST_F(PluginLifecycleTest, ThreadNotificationsDoNothing) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  host().TakeJournal();
  const LoadedEntry loaded = FindLoadedEntry(TW_PLUGIN_PATH);
  ASSERT_NE(loaded.module, nullptr);
  ASSERT_NE(loaded.entry, nullptr);
  EXPECT_EQ(loaded.entry(loaded.module, DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_EQ(loaded.entry(loaded.module, DLL_THREAD_DETACH, nullptr), TRUE);
  std::thread([] {}).join();
  EXPECT_THAT(host().TakeJournal(), IsEmpty());
  EXPECT_THAT(host().commands().ConsoleNames(), ElementsAre("tw.reload"));
  EXPECT_EQ(host().hooks().Detours("APrimalDinoCharacter.BeginPlay").size(), 1u);
}

// After detach the process-wide objects go newest first: the scheduler (when it was made), the
// logger holder, then the configuration document.
TEST_F(PluginLifecycleTest, TeardownRunsNewestFirst) {
  WriteConfig("{}");
  sim::TakeTeardownLog();
  ASSERT_TRUE(LoadPlugin(TW_PROBE_PLUGIN_PATH)) << load_error();
  SpawnAndBeginPlay(WildBaby("a"));
  UnloadPlugin();
  EXPECT_THAT(sim::TakeTeardownLog(), ElementsAre("Helper::Timer", "PluginLog", "config"));

  ASSERT_TRUE(LoadPlugin(TW_PROBE_PLUGIN_PATH)) << load_error();
  UnloadPlugin();
  EXPECT_THAT(sim::TakeTeardownLog(), ElementsAre("PluginLog", "config"));
}

// Checks still waiting at unload are discarded unrun, and the detours are gone.
TEST_F(PluginLifecycleTest, WaitingChecksAreDiscardedAtUnload) {
  WriteConfig(R"({"IntervalToKill": 5})");
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* dino = SpawnAndBeginPlay(WildBaby("a"));
  UnloadPlugin();
  Advance(10);
  EXPECT_STREQ(sim::Game::StateOf(dino), "alive");
  game().BeginPlay(dino);  // the game's own BeginPlay, no detour
  EXPECT_TRUE(host().commands().empty());
}

}  // namespace
}  // namespace tw_test
