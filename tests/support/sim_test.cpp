#include "tests/support/sim_test.h"

#include <fstream>
#include <iterator>
#include <random>

#include "sim/host/clock.h"

namespace tw_test {

void SimTest::SetUp() {
  std::random_device entropy;
  server_dir_ = std::filesystem::temp_directory_path() /
                ("tarnwick-test-" + std::to_string(entropy()) + std::to_string(entropy()));
  std::filesystem::create_directories(server_dir_ / "ArkApi" / "Plugins" / "Tarnwick");
  host().Reset(server_dir_.string());
  game().Reset();
  sim::ClockSet(kStartTime);
}

void SimTest::TearDown() {
  if (loader_.loaded()) UnloadPlugin();
  EXPECT_EQ(game().allocator().LiveBlocks(), expected_leaked_blocks_)
      << "the game allocator's account does not balance";
  EXPECT_TRUE(game().allocator().Misuse().empty())
      << "allocator misuse: " << testing::PrintToString(game().allocator().Misuse());
  EXPECT_TRUE(game().members().Misuse().empty())
      << "game member misuse: " << testing::PrintToString(game().members().Misuse());
  EXPECT_TRUE(loader_.leftovers().empty())
      << "left behind at unload: " << testing::PrintToString(loader_.leftovers());
  host().Reset(server_dir_.string());
  host().CloseLogs();  // an open log file keeps the folder on Windows
  game().Reset();
  std::error_code ignored;
  std::filesystem::remove_all(server_dir_, ignored);
}

std::filesystem::path SimTest::ConfigPath() const {
  return server_dir_ / "ArkApi" / "Plugins" / "Tarnwick" / "config.json";
}

void SimTest::WriteConfig(const std::string& text) {
  std::ofstream out(ConfigPath(), std::ios::binary | std::ios::trunc);
  out << text;
}

void SimTest::RemoveConfig() { std::filesystem::remove(ConfigPath()); }

bool SimTest::LoadPlugin(const std::string& path) { return loader_.Load(path, &load_error_); }

void SimTest::UnloadPlugin() { loader_.Unload(); }

APrimalDinoCharacter* SimTest::SpawnAndBeginPlay(sim::CreatureSpec spec) {
  APrimalDinoCharacter* dino = game().Spawn(spec);
  game().BeginPlay(dino);
  return dino;
}

void SimTest::Advance(int seconds) {
  for (int i = 0; i < seconds; ++i) {
    sim::ClockAdvance(1);
    Tick();
  }
}

std::vector<std::string> SimTest::PluginLogLines() {
  std::vector<std::string> lines;
  for (const auto& line : LogLines()) {
    if (line.find("[Tarnwick]") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string SimTest::LogFileOnDisk() const {
  std::ifstream in(server_dir_ / "ArkApi" / "logs" / "ArkApi.log", std::ios::binary);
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
