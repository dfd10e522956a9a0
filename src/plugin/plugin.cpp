#include "src/plugin/plugin.h"

#include <string>
#include <vector>

#include "src/breeding/mating_gate.h"
#include "src/core/config.h"
#include "src/core/contain.h"
#include "src/core/plugin_log.h"
#include "src/culling/begin_play_hook.h"
#include "src/host/ark_api.h"
#include "src/host/game_members.h"
#include "src/plugin/reload_command.h"

namespace {

// The command's name as the host is given it: made at the first registration and kept for the
// removals, so that Unload needs no memory from the game. A removal that could not even be asked
// for would leave the host holding a handler whose code goes away with the library.
const FString& ReloadCommandName() {
  static const FString name(tarnwick::kReloadCommand);
  return name;
}

// The removals of Unload. Each is asked for even when an earlier one failed.
constexpr tarnwick::Failure kConsoleRemovalFailed{
    "Unload: removing the console command failed: ",
    "Unload: removing the console command failed with an unknown error"};
constexpr tarnwick::Failure kRconRemovalFailed{
    "Unload: removing the RCON command failed: ",
    "Unload: removing the RCON command failed with an unknown error"};
constexpr tarnwick::Failure kBeginPlayRemovalFailed{
    "Unload: removing the BeginPlay hook failed: ",
    "Unload: removing the BeginPlay hook failed with an unknown error"};
constexpr tarnwick::Failure kDoMateRemovalFailed{
    "Unload: removing the DoMate hook failed: ",
    "Unload: removing the DoMate hook failed with an unknown error"};

// The problems named in the log line at load, at most: the line stays readable when, say, a long
// list holds numbers throughout, and only these are built.
constexpr std::size_t kProblemsShown = 10;

// The problems for one log line, then how many more there are.
std::string ListProblems(const tarnwick::ConfigProblems& problems) {
  std::string line;
  for (const std::string& problem : problems.first) {
    if (!line.empty()) line += "; ";
    line += problem;
  }
  if (problems.total > problems.first.size()) {
    line += "; and " + std::to_string(problems.total - problems.first.size()) + " more";
  }
  return line;
}

}  // namespace

void Load() {
  PluginLog::Get();
  tarnwick::CreatePluginLogger();
  const tarnwick::ConfigProblems problems = tarnwick::ReadConfigAtLoad(kProblemsShown);
  if (problems.total > 0) {
    tarnwick::LogCritical("Config problems at load (fix the file and run tw.reload): " +
                          ListProblems(problems));
  }
  {
    const ArkApi::ConsoleCommandHandler handler = &HandleReloadConsole;
    ArkApi::GetCommands().RegisterConsoleCommand(ReloadCommandName(), handler);
  }
  {
    const ArkApi::RconCommandHandler handler = &HandleReloadRcon;
    ArkApi::GetCommands().RegisterRconCommand(ReloadCommandName(), handler);
  }
  ArkApi::GetHooks().InstallHook(std::string(tarnwick::game::kBeginPlay.name),
                                 reinterpret_cast<void*>(&HookBeginPlay),
                                 reinterpret_cast<void**>(&BeginPlayTrampoline));
  ArkApi::GetHooks().InstallHook(std::string(tarnwick::game::kDoMate.name),
                                 reinterpret_cast<void*>(&HookDoMate),
                                 reinterpret_cast<void**>(&DoMateTrampoline));
}

void Unload() {
  using tarnwick::Contain;
  Contain(kConsoleRemovalFailed,
          [] { ArkApi::GetCommands().UnregisterConsoleCommand(ReloadCommandName()); });
  Contain(kRconRemovalFailed,
          [] { ArkApi::GetCommands().UnregisterRconCommand(ReloadCommandName()); });
  Contain(kBeginPlayRemovalFailed, [] {
    ArkApi::GetHooks().RemoveHook(std::string(tarnwick::game::kBeginPlay.name),
                                  reinterpret_cast<void*>(&HookBeginPlay));
  });
  Contain(kDoMateRemovalFailed, [] {
    ArkApi::GetHooks().RemoveHook(std::string(tarnwick::game::kDoMate.name),
                                  reinterpret_cast<void*>(&HookDoMate));
  });
  tarnwick::FlushHeldBackFailures();
}
