// What the plugin read of config.json and what serve's check then judges: one reading, the same
// bytes, whatever writes the file meanwhile; what a reading finds where the file should be; and
// the checks made on a thread of their own, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/server/reading_checks.h"
#include "sim/session/config_reading.h"
#include "src/core/config.h"
#include "src/host/ark_api.h"
#include "src/host/regular_file.h"
#include "tests/support/sim_test.h"
#include "tests/support/special_files.h"

namespace tw_test {
namespace {

namespace fs = std::filesystem;
using ::sim::server::ReadingChecks;
using ::sim::session::ConfigReading;
using ::sim::session::Session;
using Verdict = ::sim::check::ConfigCheck::Verdict;
using ::testing::HasSubstr;

constexpr const char* kAccepted = R"({"IntervalToKill": 7})";
constexpr const char* kRefused = R"({"IntervalToKill": "seven"})";
constexpr const char* kReloaded = "Tarnwick: Reloaded config";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the file at `path` as an editor saves: written beside it, then moved over it. A move
// that fails (Windows refuses one over a file that is open) leaves the file as it was.
void Replace(const fs::path& path, const std::string& text) {
  const fs::path staged = path.string() + ".new";
  std::ofstream(staged, std::ios::binary) << text;
  std::error_code ignored;
  fs::rename(staged, path, ignored);
}

// A fresh folder of the system's temporary folder, for one test.
fs::path FreshFolder(const std::string& prefix) {
  std::random_device entropy;
  const fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(entropy()));
  fs::create_directories(dir);
  return dir;
}

// The plugin's reply to the last reload, on the console or over RCON.
std::string LastReply() {
  const auto chat = sim::Game::Get().TakeChat();
  const auto rcon = sim::Game::Get().TakeRconReplies();
  if (!chat.empty()) return chat.back().text;
  return rcon.empty() ? "" : rcon.back().body;
}

// What the plugin's own open of config.json makes of `path`.
ConfigReading::Found AsThePluginOpens(const fs::path& path) {
  using Outcome = tarnwick::platform::OpenedFile::Outcome;
  switch (tarnwick::platform::OpenRegularFile(path, tarnwick::platform::FileMode::kText).outcome) {
    case Outcome::kOpened:
      return ConfigReading::Found::kFile;
    case Outcome::kMissing:
      return ConfigReading::Found::kMissing;
    case Outcome::kNotRegular:
      return ConfigReading::Found::kNotRegular;
    case Outcome::kFailed:
      break;
  }
  return ConfigReading::Found::kFailed;
}

// A session with the plugin loaded on `config`, whose reloads hand their readings to `readings`.
class ReadingSession {
 public:
  explicit ReadingSession(const std::string& config) : session_(std::nullopt, kStartTime) {
    session_.folder().WriteConfig(config);
    std::string error;
    loaded_ = session_.Load(TW_PLUGIN_PATH, &error, &at_load_);
    EXPECT_TRUE(loaded_) << error;
    admin_ = sim::Game::Get().AddPlayer("admin", true);
  }

  Session& session() { return session_; }
  ConfigReading& at_load() { return at_load_; }
  fs::path config() const { return session_.folder().config_path(); }
  // "tw.reload" on the console; the reading it handed over, the reply it gave.
  std::pair<ConfigReading, std::string> Reload() {
    std::optional<ConfigReading> reading;
    std::string reply;
    session_.OnReload([&](Session::Reload reload) {
      reply = LastReply();
      if (after_read_) after_read_();
      reading = std::move(reload.reading);
    });
    sim::Host::Get().commands().Console(admin_, "tw.reload");
    session_.OnReload(nullptr);
    return {std::move(*reading), reply};
  }
  // Runs once the plugin has read and replied, before the reading is handed over: the writer
  // that comes just after the plugin's read.
  void AfterRead(std::function<void()> step) { after_read_ = std::move(step); }

 private:
  Session session_;
  ConfigReading at_load_;
  bool loaded_ = false;
  AShooterPlayerController* admin_ = nullptr;
  std::function<void()> after_read_;
};

// The file is replaced right after the plugin read it: the reading still holds what the plugin
// read, and its check agrees with the plugin's reply, both ways. A check of config.json itself
// would now say the opposite.
TEST(ServeReading, ReadingHoldsWhatThePluginReadThoughTheFileIsReplaced) {
  struct Case {
    const char* read;
    const char* written_after;
    bool accepted;
  };
  for (const Case& c : {Case{kAccepted, kRefused, true}, Case{kRefused, kAccepted, false}}) {
    ReadingSession s(kAccepted);
    s.session().folder().WriteConfig(c.read);
    s.AfterRead([&] { Replace(s.config(), c.written_after); });
    auto [reading, reply] = s.Reload();
    EXPECT_EQ(reply == kReloaded, c.accepted) << reply;
    ASSERT_EQ(reading.found(), ConfigReading::Found::kFile);
    EXPECT_EQ(Bytes(reading.file()), c.read);
    EXPECT_EQ(Bytes(s.config()), c.written_after) << "the admin's file is left as written";
    const ReadingChecks::Done done = ReadingChecks::Check({"test", std::move(reading), false});
    EXPECT_EQ(done.check.verdict == Verdict::kAccepted, c.accepted) << c.read;
    EXPECT_EQ(done.document.has_value(), c.accepted) << "a document only for a file taken";
  }
}

// A writer replaces config.json while the reload is under way, after the command came and before
// the handler reads the file: the handler reads the file as it was when the command came, and so
// does the reading handed over. The handler is a stand-in for the plugin's, reading the path the
// plugin reads (the host's current directory and the plugin's own part).
TEST(ServeReading, WriterMidReloadChangesNothingOfWhatIsRead) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig(kAccepted);
  std::string handler_read;
  ASSERT_TRUE(sim::Host::Get().commands().RegisterConsoleCommand(
      FString{std::string(Session::kReloadCommand)}, [&](APlayerController*, FString*, bool) {
        Replace(session.folder().config_path(), kRefused);
        handler_read = Bytes(ArkApi::Tools::GetCurrentDir() + std::string(tarnwick::kConfigPath));
      }));
  std::optional<ConfigReading> reading;
  session.OnReload([&](Session::Reload reload) { reading = std::move(reload.reading); });
  sim::Host::Get().commands().Console(nullptr, "tw.reload");
  session.OnReload(nullptr);
  EXPECT_EQ(handler_read, kAccepted);
  ASSERT_TRUE(reading);
  EXPECT_EQ(Bytes(reading->file()), kAccepted);
  EXPECT_EQ(Bytes(session.folder().config_path()), kRefused);
  EXPECT_EQ(sim::Host::Get().current_dir(), session.folder().root().string());
}

// A writer replaces config.json as fast as it can, by turns with a file the plugin accepts and
// one it refuses, while reloads follow one another: the check of every reading agrees with the
// plugin's reply to it. Runs until both replies were seen a number of times (the writer is a
// thread of its own, so how often each comes is not fixed), and gives up only after far more
// reloads than that takes.
TEST(ServeReading, ChecksAgreeWithTheRepliesUnderAWriter) {
  ReadingSession s(kAccepted);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int n = 0; !stop; ++n) Replace(s.config(), n % 2 ? kRefused : kAccepted);
  });
  int accepted = 0;
  int refused = 0;
  int disagreements = 0;
  for (int reloads = 0; reloads < 100'000 && (accepted < 20 || refused < 20); ++reloads) {
    auto [reading, reply] = s.Reload();
    const ReadingChecks::Done done = ReadingChecks::Check({"test", std::move(reading), false});
    const bool taken = reply == kReloaded;
    (taken ? accepted : refused) += 1;
    disagreements += taken != (done.check.verdict == Verdict::kAccepted);
  }
  stop = true;
  writer.join();
  EXPECT_EQ(disagreements, 0);
  EXPECT_GE(accepted, 20);
  EXPECT_GE(refused, 20);
}

// At load too, the plugin reads a copy: a file it loads with, the reading holds it.
TEST(ServeReading, LoadReadsACopy) {
  ReadingSession s(kAccepted);
  ASSERT_EQ(s.at_load().found(), ConfigReading::Found::kFile);
  EXPECT_EQ(Bytes(s.at_load().file()), kAccepted);
  EXPECT_EQ(sim::Host::Get().current_dir(), s.session().folder().root().string())
      << "the plugin is told the server folder again once it read";
}

// What a reading finds where config.json should be, as the plugin opens it: a regular file is
// copied; anything else is not opened (a FIFO is never waited on) and says what it is. Each copy
// goes with its reading.
TEST(ServeReading, WhatAReadingFinds) {
  const fs::path dir = FreshFolder("tw-reading-");
  const fs::path copy = dir / "copy.json";
  struct Case {
    const char* label;
    std::function<bool(const fs::path&)> make;  // false: not on this platform
    // None: as the plugin's own open finds it (links are the platform's to follow: a loop is a
    // failed open on POSIX).
    std::optional<ConfigReading::Found> found;
    const char* unopened;
  };
  const std::vector<Case> cases = {
      {"regular file",
       [](const fs::path& p) { return static_cast<bool>(std::ofstream(p) << "{}"); },
       ConfigReading::Found::kFile, ""},
      {"no file", [](const fs::path&) { return true; }, ConfigReading::Found::kMissing, ""},
      {"folder", [](const fs::path& p) { return fs::create_directory(p); },
       ConfigReading::Found::kNotRegular, "config.json is a folder, not a regular file"},
      {"FIFO", [](const fs::path& p) { return MakeFifo(p); }, ConfigReading::Found::kNotRegular,
       "config.json is a FIFO (named pipe), not a regular file"},
      {"link to nothing",
       [&dir](const fs::path& p) {
         std::error_code error;
         fs::create_symlink(dir / "nothing", p, error);
         return !error;
       },
       std::nullopt, ""},
      {"loop of links",
       [](const fs::path& p) {
         std::error_code error;
         fs::create_symlink(p, p, error);
         return !error;
       },
       std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path source = dir / "config.json";
    fs::remove_all(source);
    if (!c.make(source)) {
      std::cout << "skipped on this platform: " << c.label << "\n";
      continue;
    }
    {
      const ConfigReading reading = ConfigReading::Take(source, copy);
      const ConfigReading::Found found = c.found.value_or(AsThePluginOpens(source));
      EXPECT_EQ(reading.found(), found);
      EXPECT_THAT(reading.Unopened(), HasSubstr(c.unopened));
      if (found == ConfigReading::Found::kFailed) {
        EXPECT_THAT(reading.Unopened(), HasSubstr("config.json cannot be read ("));
      }
      EXPECT_EQ(fs::exists(copy), found == ConfigReading::Found::kFile);
      if (found == ConfigReading::Found::kFile) {
        EXPECT_EQ(Bytes(reading.file()), "{}");
      }
    }
    EXPECT_FALSE(fs::exists(copy)) << "the copy goes with its reading";
    fs::remove_all(source);
  }
  fs::remove_all(dir);
}

// The checks' thread gives its results in the order the readings came, each with the verdict of
// its own bytes; a reading the plugin could not open is unreadable in the plugin's words, with
// what it is.
TEST(ServeReading, ChecksComeBackInOrder) {
  const fs::path dir = FreshFolder("tw-checks-");
  ReadingChecks checks;
  const std::vector<std::string> texts = {kAccepted, kRefused, "{", kAccepted};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const fs::path source = dir / ("source-" + std::to_string(i));
    std::ofstream(source, std::ios::binary) << texts[i];
    checks.Submit({"reading " + std::to_string(i),
                   ConfigReading::Take(source, dir / ("copy-" + std::to_string(i))), false});
  }
  fs::create_directory(dir / "folder");
  checks.Submit({"folder", ConfigReading::Take(dir / "folder", dir / "copy-folder"), false});
  ASSERT_TRUE(checks.WaitAll(std::chrono::minutes(1)));
  const std::vector<ReadingChecks::Done> done = checks.TakeDone();
  ASSERT_EQ(done.size(), 5u);
  const Verdict expected[] = {Verdict::kAccepted, Verdict::kRefused, Verdict::kRefused,
                              Verdict::kAccepted, Verdict::kUnreadable};
  for (std::size_t i = 0; i < done.size(); ++i) {
    EXPECT_EQ(done[i].how, i < 4 ? "reading " + std::to_string(i) : "folder");
    EXPECT_EQ(done[i].check.verdict, expected[i]) << done[i].how;
  }
  EXPECT_EQ(done[4].check.reason, "Can't open config.json");
  EXPECT_EQ(done[4].unopened, "config.json is a folder, not a regular file");
  EXPECT_EQ(checks.outstanding(), 0u);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind("copy-", 0), std::string::npos)
        << "a checked copy is removed: " << entry.path();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tw_test
