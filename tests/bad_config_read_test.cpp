// The whole bad configuration corpus against ReadConfig, one table in one process: each file is
// refused with the text its manifest line gives, and the document read before stays whole. The
// plugin's own reload path runs one file of each refusal kind (bad_config_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/core/config.h"
#include "tests/support/bad_config_corpus.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using nlohmann::json;
using Tarnwick::config;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A manifest that cannot be read, or that lost files, must fail here rather than leave fewer
// cases to run.
TEST(BadConfigCorpusTest, ManifestListsEveryFileOfTheFolder) {
  EXPECT_THAT(CorpusProblems(), IsEmpty());
}

class BadConfigReadTest : public SimTest, public ::testing::WithParamInterface<BadConfig> {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(ConfigPath(), ignored);
    config = json();
    SimTest::TearDown();
  }
};

TEST_P(BadConfigReadTest, RefusedAndThePreviousDocumentKeptWhole) {
  WriteConfig(ReadBytes(TestDataDir() / "good_config.json"));
  ASSERT_NO_THROW(Tarnwick::ReadConfig());
  const json before = config;
  ASSERT_TRUE(before.is_object());

  RemoveConfig();
  if (GetParam().file == kDirectoryCase) {
    std::filesystem::create_directory(ConfigPath());
  } else {
    std::filesystem::copy_file(BadConfigDir() / GetParam().file, ConfigPath());
  }
  try {
    Tarnwick::ReadConfig();
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().expected));
  }
  EXPECT_EQ(config, before);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadConfigReadTest, ::testing::ValuesIn(BadConfigCorpus()),
                         CorpusCaseName);

}  // namespace
}  // namespace tw_test
