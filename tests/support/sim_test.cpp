/*
 * Implements the simulation fixture. SetUp builds a session starting at kStartTime that keeps its
 * remains until the audit. TearDown checks that audit and drops the session. The other helpers
 * forward to the session's folder, loader and play loop, or to the game and host singletons. Each
 * helper that goes through session_ needs a session from SetUp.
 */
#include "tests/support/sim_test.h"

#include <fstream>
#include <iterator>

#include "sim/host/clock.h"

namespace tw_test {

void SimTest::SetUp() {
  session_.emplace(std::nullopt, kStartTime, sim::session::Remains::kKeepUntilAudit);
}

void SimTest::TearDown() {
  if (!session_) return;  // SetUp failed, and said why
  const sim::session::SessionAudit audit = session_->Audit();
  EXPECT_TRUE(audit.clean()) << "the plugin did not clean up at unload: " << audit.live_blocks
                             << " live blocks (the game allocator's account "
                             << "does not balance); allocator misuse: "
                             << testing::PrintToString(audit.allocator_misuse)
                             << "; game member misuse: "
                             << testing::PrintToString(audit.member_misuse)
                             << "; left behind at unload: "
                             << testing::PrintToString(audit.leftovers);
  // Emptying the optional here ends the session, so the next SetUp starts from nothing.
  session_.reset();
}

void SimTest::RestartSession() {
  // The old session is audited and destroyed before the new one is built.
  TearDown();
  SetUp();
}

std::filesystem::path SimTest::ConfigPath() const { return session_->folder().config_path(); }

void SimTest::WriteConfig(const std::string& text) { session_->folder().WriteConfig(text); }

void SimTest::RemoveConfig() { session_->folder().RemoveConfig(); }

// On failure the loader's message lands in load_error_, which load_error() returns.
bool SimTest::LoadPlugin(const std::string& path) { return session_->Load(path, &load_error_); }

void SimTest::UnloadPlugin() { session_->Unload(); }

APrimalDinoCharacter* SimTest::SpawnAndBeginPlay(sim::CreatureSpec spec) {
  APrimalDinoCharacter* dino = game().Spawn(spec);
  game().BeginPlay(dino);
  return dino;
}

void SimTest::Advance(int seconds) {
  // Each pass reads the clock afresh and plays the second after it, so Advance(3) from t plays
  // t+1, t+2 and t+3. Zero or a negative count plays nothing.
  for (int i = 0; i < seconds; ++i) session_->PlaySecond(sim::ClockNow() + 1, true, {});
}

std::vector<std::string> SimTest::PluginLogLines() {
  std::vector<std::string> lines;
  for (const auto& line : LogLines()) {
    // Plugin lines are told apart only by the "[Tarnwick]" tag somewhere in the line.
    if (line.find("[Tarnwick]") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string SimTest::LogFileOnDisk() const {
  // Read straight from disk, so it holds only what the host has already written there.
  std::ifstream in(server_dir() / "ArkApi" / "logs" / "ArkApi.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

sim::CreatureSpec WildBaby(const std::string& name) {
  sim::CreatureSpec spec;
  spec.name = name;
  spec.class_path = u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
  spec.team = sim::kWildTeam;
  spec.baby = true;
  return spec;
}

}  // namespace tw_test
