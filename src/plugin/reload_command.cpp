#include "src/plugin/reload_command.h"

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <string_view>

#include "src/core/config.h"
#include "src/core/contain.h"
#include "src/core/plugin_log.h"
#include "src/host/game_members.h"
#include "src/plugin/server_chat.h"

namespace {

using tarnwick::LogCritical;

void LogReloadFailure(const std::exception& error) {
  LogCritical(fmt::format("Failed to reload config! \n {}", error.what()));
}

void SendRconReply(RCONClientConnection* connection, std::int32_t request_id,
                   std::string_view text) {
  FString message(text);
  tarnwick::game::Call(tarnwick::game::kRconSendMessage, connection, request_id, std::int32_t{0},
                       &message);
}

constexpr tarnwick::Failure kConsoleReplyFailed{
    "console: the reply to tw.reload failed: ",
    "console: the reply to tw.reload failed with an unknown error"};
constexpr tarnwick::Failure kRconReplyFailed{
    "rcon: the reply to tw.reload failed: ",
    "rcon: the reply to tw.reload failed with an unknown error"};

// Runs the reload and the replies; whatever escapes the failure reply itself is contained here,
// at the edge the host calls, so that it never reaches the host.
void ReloadAndReply(const tarnwick::Failure& reply_failed, const std::function<void(bool)>& reply) {
  tarnwick::Contain(reply_failed, [&reply] {
    try {
      tarnwick::ReadConfig();
      reply(true);
    } catch (const std::exception& error) {
      LogReloadFailure(error);
      reply(false);
    }
  });
}

}  // namespace

void HandleReloadConsole(APlayerController* caller, FString* /*command*/, bool /*flag*/) {
  // The host passes the caller as a player controller; the chat function is the shooter
  // controller's, which every player's controller is.
  auto* player = reinterpret_cast<AShooterPlayerController*>(caller);
  ReloadAndReply(kConsoleReplyFailed, [player](bool ok) {
    tarnwick::SendServerChat(player, ok ? tarnwick::kGreen : tarnwick::kRed,
                             ok ? tarnwick::kReloadedReply : tarnwick::kReloadFailedReply);
  });
}

void HandleReloadRcon(RCONClientConnection* connection, RCONPacket* packet, UWorld* /*world*/) {
  const std::int32_t request_id = packet ? packet->Id : 0;
  ReloadAndReply(kRconReplyFailed, [connection, request_id](bool ok) {
    SendRconReply(connection, request_id,
                  ok ? tarnwick::kReloadedReply : tarnwick::kReloadFailedReply);
  });
}
