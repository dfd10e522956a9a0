// One coloured chat line to one player.
#ifndef TARNWICK_SRC_PLUGIN_SERVER_CHAT_H_
#define TARNWICK_SRC_PLUGIN_SERVER_CHAT_H_

#include <string_view>

#include "src/host/game_types.h"

namespace tarnwick {

// The 8-bit colours (0, 255, 0, 255) and (255, 0, 0, 255) in linear light.
inline constexpr ChatColor kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr ChatColor kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Sends `text` to `player` only, in `color`. A null player sends nothing. The text is passed
// through fmt as a format string without arguments, then widened byte by byte (a byte above 127
// becomes '?'). Throws what the formatting, the allocator or the game function throws.
void SendServerChat(AShooterPlayerController* player, ChatColor color, std::string_view text);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_PLUGIN_SERVER_CHAT_H_
