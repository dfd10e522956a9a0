// "tw.reload": reads config.json again and tells the caller whether it worked.
#ifndef TARNWICK_SRC_PLUGIN_RELOAD_COMMAND_H_
#define TARNWICK_SRC_PLUGIN_RELOAD_COMMAND_H_

#include "src/host/ark_api.h"

namespace tarnwick {

inline constexpr const char* kReloadCommand = "tw.reload";
inline constexpr const char* kReloadedReply = "Tarnwick: Reloaded config";
inline constexpr const char* kReloadFailedReply = "Tarnwick: Failed to reload config";

}  // namespace tarnwick

// Console handler. Replies with a chat line to the caller (none for a null caller): green on
// success; on failure a critical log line first, then red. Never lets an exception out.
void HandleReloadConsole(APlayerController* caller, FString* command, bool flag);

// RCON handler. Replies on the connection to the packet's request id, with message type 0; on
// failure a critical log line first. Never lets an exception out.
void HandleReloadRcon(RCONClientConnection* connection, RCONPacket* packet, UWorld* world);

#endif  // TARNWICK_SRC_PLUGIN_RELOAD_COMMAND_H_
