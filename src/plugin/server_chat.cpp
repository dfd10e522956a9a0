/*
 * Builds an FString from the formatted text and hands it to the game's direct chat call for that
 * one player.
 */
#include "src/plugin/server_chat.h"

#include <fmt/format.h>

#include "src/host/fstring.h"
#include "src/host/game_members.h"

namespace tarnwick {

void SendServerChat(AShooterPlayerController* player, ChatColor color, std::string_view text) {
  if (!player) return;
  // Braces are format syntax: "{{" prints "{", and "{}" throws.
  const std::string formatted = fmt::format(fmt::runtime(text));
  FString message(formatted);
  game::Call(game::kClientServerChatDirectMessage, player, &message, color, false);
}

}  // namespace tarnwick
