// The bad configuration corpus (tests/data/bad_configs, written by scripts/make_bad_configs.py
// and kept current by the bad_config_corpus_current test): each file with the text its refusal
// must carry, as manifest.tsv lists them, plus a directory in the file's place.
#ifndef TARNWICK_TESTS_SUPPORT_BAD_CONFIG_CORPUS_H_
#define TARNWICK_TESTS_SUPPORT_BAD_CONFIG_CORPUS_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tw_test {

// Stands for the case in which a directory takes the file's place.
inline constexpr const char* kDirectoryCase = "<directory>";

struct BadConfig {
  std::string file;      // below bad_configs/, or kDirectoryCase
  std::string expected;  // text the refusal carries
};
void PrintTo(const BadConfig& c, std::ostream* os);

std::filesystem::path TestDataDir();
std::filesystem::path BadConfigDir();
std::string ReadBytes(const std::filesystem::path& path);

// Every case of the manifest, then the directory case. A manifest that is missing, empty or
// malformed gives the directory case alone; CorpusProblems() says what is wrong, and a test that
// checks it keeps a broken manifest from shrinking the corpus unnoticed.
const std::vector<BadConfig>& BadConfigCorpus();
std::vector<std::string> CorpusProblems();

// The first case of each refusal kind: the script's family of files (the name up to its first
// underscore) together with what the refusal says, so that every family and every kind of
// failure (each parser error, each range, a type fault, a missing file) goes through the plugin.
std::vector<BadConfig> OneCasePerRefusalKind();

// A GoogleTest case name for the file ("truncated_0001", "directory_in_place_of_file").
std::string CorpusCaseName(const ::testing::TestParamInfo<BadConfig>& info);

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_BAD_CONFIG_CORPUS_H_
