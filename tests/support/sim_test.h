// The fixture every simulation test stands on: a simulated session of its own (a fresh host and
// game in a temporary server folder, a virtual clock), and, at the end, the checks of its audit
// that every test must pass: the plugin unloaded cleanly, the game allocator's account balances,
// and the simulation saw no misuse.
#ifndef TARNWICK_TESTS_SUPPORT_SIM_TEST_H_
#define TARNWICK_TESTS_SUPPORT_SIM_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/host/plugin_loader.h"
#include "sim/session/session.h"

namespace tw_test {

inline constexpr std::int64_t kStartTime = 1'800'000'000;

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  sim::Game& game() { return sim::Game::Get(); }
  sim::Host& host() { return sim::Host::Get(); }
  const std::filesystem::path& server_dir() const { return session_->folder().root(); }
  std::filesystem::path ConfigPath() const;

  void WriteConfig(const std::string& text);
  void RemoveConfig();

  // Loads the plugin (the simulation's build unless told otherwise) through the simulated loader.
  bool LoadPlugin(const std::string& path = TW_PLUGIN_PATH);
  void UnloadPlugin();
  // Ends this session with the audit TearDown makes and starts a fresh one, as SetUp does.
  void RestartSession();
  const std::string& load_error() const { return load_error_; }
  sim::PluginLoader& loader() { return session_->loader(); }

  // Spawns a creature and lets the game call BeginPlay on it.
  APrimalDinoCharacter* SpawnAndBeginPlay(sim::CreatureSpec spec);
  // Moves the virtual clock `seconds` forward, one host timer period (1 s) at a time, as the
  // session plays a second; the game keeps its dead and destroyed until TearDown's audit.
  void Advance(int seconds);
  // One host timer period without moving the clock.
  void Tick() { host().commands().Tick(); }

  // The lines the host's sinks received (as formatted), and those from the plugin's logger.
  std::vector<std::string> LogLines() { return host().recording().lines(); }
  std::vector<std::string> PluginLogLines();
  // The host's log file (ArkApi/logs/ArkApi.log) as it is on disk, neither flushed nor closed.
  std::string LogFileOnDisk() const;

 private:
  std::optional<sim::session::Session> session_;
  std::string load_error_;
};

// A baby of the cull team, with a class, at the origin.
sim::CreatureSpec WildBaby(const std::string& name);

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_SIM_TEST_H_
