// The plugin host's services, as the plugin imports them from the host's library. Registration
// and hook results are returned for the host's own bookkeeping; the plugin does not look at them.
// Every service is called on the game server's thread.
#ifndef TARNWICK_SRC_HOST_ARK_API_H_
#define TARNWICK_SRC_HOST_ARK_API_H_

#include <spdlog/common.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/host/fstring.h"
#include "src/host/game_types.h"
#include "src/host/host_export.h"
#include "src/host/tarray.h"

// An RCON request as the host hands it to a command handler. The request id stands second.
struct RCONPacket {
  std::int32_t Length = 0;
  std::int32_t Id = 0;
  std::int32_t Type = 0;
  FString Body;
};

namespace ArkApi {

using ConsoleCommandHandler = std::function<void(APlayerController*, FString*, bool)>;
using RconCommandHandler = std::function<void(RCONClientConnection*, RCONPacket*, UWorld*)>;
using TimerCallback = std::function<void()>;

// The command registry. The host keeps its own copies of names and callables.
class ICommands {
 public:
  virtual ~ICommands() = default;
  // The handler runs when `name` is given on the server console, with the caller (may be null).
  virtual bool RegisterConsoleCommand(const FString& name,
                                      const ConsoleCommandHandler& handler) = 0;
  // The handler runs when `name` arrives over RCON.
  virtual bool RegisterRconCommand(const FString& name, const RconCommandHandler& handler) = 0;
  // The callback runs, without arguments, at the host's timer period until unregistered.
  virtual bool RegisterTimerCallback(const FString& id, const TimerCallback& callback) = 0;
  virtual bool UnregisterConsoleCommand(const FString& name) = 0;
  virtual bool UnregisterRconCommand(const FString& name) = 0;
  virtual bool UnregisterTimerCallback(const FString& id) = 0;
};

// The hook manager. After InstallHook the game calls `detour` in place of the named function, and
// `*original` (filled by the host) runs the game's own function.
class IHooks {
 public:
  virtual ~IHooks() = default;
  virtual bool InstallHook(const std::string& function_name, void* detour, void** original) = 0;
  virtual bool RemoveHook(const std::string& function_name, void* detour) = 0;
};

// Game utilities.
class IApiUtils {
 public:
  virtual ~IApiUtils() = default;
  // The actors of `group` within `radius` of `location`. The caller owns the returned storage;
  // elements may be null.
  virtual TArray<AActor*> GetAllActorsInRange(FVector location, float radius,
                                              EServerOctreeGroup::Type group) = 0;
};

// Each returns the host's single instance; fetch afresh before each use, never store.
ARK_API ICommands& GetCommands();
ARK_API IHooks& GetHooks();
ARK_API IApiUtils& GetApiUtils();
// The host's shared list of log sinks; only read.
ARK_API std::vector<spdlog::sink_ptr>& GetLogSinks();

namespace Tools {
// The server's current directory, without a trailing separator.
ARK_API std::string GetCurrentDir();
}  // namespace Tools

}  // namespace ArkApi

#endif  // TARNWICK_SRC_HOST_ARK_API_H_
