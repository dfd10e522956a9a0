// The whole bad configuration corpus against ReadConfig, one table in one process: each file is
// refused with the text its manifest line gives, and the document in force before stays whole.
// The plugin's own reload path runs one file of each refusal kind (bad_config_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "sim/host/host.h"
#include "src/core/config.h"
#include "tests/support/bad_config_corpus.h"

namespace tw_test {
namespace {

using nlohmann::json;
using tarnwick::config;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A manifest that cannot be read, or that lost files, must fail here rather than leave fewer
// cases to run.
TEST(BadConfigCorpusTest, ManifestListsEveryFileOfTheFolder) {
  EXPECT_THAT(CorpusProblems(), IsEmpty());
}

// One server folder for the whole table: ReadConfig needs only the host's current directory, and
// a folder per case cost more than the case (a second per twenty cases under wine).
class BadConfigReadTest : public ::testing::TestWithParam<BadConfig> {
 protected:
  static void SetUpTestSuite() {
    std::random_device entropy;
    server_dir_ = std::filesystem::temp_directory_path() /
                  ("tarnwick-corpus-" + std::to_string(entropy()) + std::to_string(entropy()));
    std::filesystem::create_directories(ConfigPath().parent_path());
    sim::Host::Get().Reset(server_dir_.string());
    good_ = json::parse(ReadBytes(TestDataDir() / "good_config.json"));
  }
  static void TearDownTestSuite() {
    sim::Host::Get().CloseLogs();
    std::error_code ignored;
    std::filesystem::remove_all(server_dir_, ignored);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(ConfigPath(), ignored);
    tarnwick::ReplaceConfig(json());
  }

  static std::filesystem::path ConfigPath() {
    return server_dir_ / "ArkApi" / "Plugins" / "Tarnwick" / "config.json";
  }

  static inline std::filesystem::path server_dir_;
  static inline json good_;  // good_config.json, as a successful read leaves it in `config`
};

TEST_P(BadConfigReadTest, RefusedAndThePreviousDocumentKeptWhole) {
  tarnwick::ReplaceConfig(good_);
  if (GetParam().file == kDirectoryCase) {
    std::filesystem::create_directory(ConfigPath());
  } else {
    std::filesystem::copy_file(BadConfigDir() / GetParam().file, ConfigPath());
  }
  try {
    tarnwick::ReadConfig();
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().expected));
  }
  EXPECT_EQ(config, good_);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadConfigReadTest, ::testing::ValuesIn(BadConfigCorpus()),
                         CorpusCaseName);

}  // namespace
}  // namespace tw_test
