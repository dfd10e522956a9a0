/*
 * Wires the plugin into the host. Load sets up the log, reads the configuration, registers the
 * reload command for both the console and RCON under one name, and installs detours on BeginPlay
 * and DoMate. The originals of those detours are reached through the trampolines it fills in.
 * Unload undoes the registrations and detours by the same names and handlers.
 */
#include "src/core/plugin.h"

#include "src/breeding/mating_gate.h"
#include "src/core/config.h"
#include "src/core/plugin_log.h"
#include "src/core/reload_command.h"
#include "src/culling/begin_play_hook.h"
#include "src/host/ark_api.h"
#include "src/host/game_members.h"

void Load() {
  // Constructs the holder's function-local static before any later-created static, so it is
  // destroyed after them.
  PluginLog::Get();
  Tarnwick::CreatePluginLogger();
  Tarnwick::ReadConfig();
  {
    const FString name(Tarnwick::kReloadCommand);
    const ArkApi::ConsoleCommandHandler handler = &HandleReloadConsole;
    ArkApi::GetCommands().RegisterConsoleCommand(name, handler);
  }
  {
    const FString name(Tarnwick::kReloadCommand);
    const ArkApi::RconCommandHandler handler = &HandleReloadRcon;
    ArkApi::GetCommands().RegisterRconCommand(name, handler);
  }
  // Detours go in last, once the logger and config are in place, so no hook runs before them.
  ArkApi::GetHooks().InstallHook(std::string(Tarnwick::Game::kBeginPlay.name),
                                 reinterpret_cast<void*>(&HookBeginPlay),
                                 reinterpret_cast<void**>(&BeginPlayTrampoline));
  ArkApi::GetHooks().InstallHook(std::string(Tarnwick::Game::kDoMate.name),
                                 reinterpret_cast<void*>(&HookDoMate),
                                 reinterpret_cast<void**>(&DoMateTrampoline));
}

void Unload() {
  ArkApi::GetCommands().UnregisterConsoleCommand(FString(Tarnwick::kReloadCommand));
  ArkApi::GetCommands().UnregisterRconCommand(FString(Tarnwick::kReloadCommand));
  ArkApi::GetHooks().RemoveHook(std::string(Tarnwick::Game::kBeginPlay.name),
                                reinterpret_cast<void*>(&HookBeginPlay));
  ArkApi::GetHooks().RemoveHook(std::string(Tarnwick::Game::kDoMate.name),
                                reinterpret_cast<void*>(&HookDoMate));
}
