/*
 * Implements the simulated host's command registry. Each register or unregister call is journaled,
 * then Add or Remove works on one of three vectors whose entries are matched by their UTF-8 key,
 * ignoring case. Console and Rcon find the entry by the line's first word, copy its handler and
 * name, and run it between the optional before and after observers. An RCON line no plugin
 * registered is offered to the server's own answer, whose reply is recorded with the game. Tick
 * runs each timer callback, and Clear and Abandon empty the tables, Abandon without destroying the
 * callables.
 */
#include "sim/host/commands.h"

#include <algorithm>
#include <cctype>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "src/host/utf16.h"

namespace sim {

namespace {

// Equal length first, then each byte compared after std::tolower, so "TW.Reload" matches
// "tw.reload".
bool SameCommand(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Skips leading spaces and tabs and stops at the next one, so "  tw.reload now" gives "tw.reload"
// and a blank line gives an empty view.
std::string_view FirstWord(std::string_view line) {
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(" \t"));
}

template <class Entries>
std::vector<std::string> Keys(const Entries& entries) {
  std::vector<std::string> keys;
  for (const auto& entry : entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace

template <class Handler>
bool Commands::Add(std::vector<Entry<Handler>>& entries, const char* what, const FString& name,
                   const Handler& handler) {
  std::string key = tarnwick::platform::Utf16ToUtf8Portable(name.View());
  // The refusal switch is checked before the duplicate scan and only logs the refusal, with no
  // note to the host.
  if (refuse_registrations_) {
    refusals_.push_back(std::string(what) + " " + key + ": refused by the host");
    return false;
  }
  // Duplicates are found without regard to case, so "Foo" after "foo" is refused and noted to the
  // host.
  for (const auto& entry : entries) {
    if (SameCommand(entry.key, key)) {
      refusals_.push_back(std::string(what) + " " + key + ": already registered");
      Host::Get().Note(std::string(what) + " " + key + " is already registered; refused");
      return false;
    }
  }
  // The entry keeps the UTF-8 key for matching, the host's copy of the FString and a copy of the
  // handler.
  entries.push_back({std::move(key), name, handler});
  return true;
}

template <class Handler>
bool Commands::Remove(std::vector<Entry<Handler>>& entries, const char* what, const FString& name) {
  const std::string key = tarnwick::platform::Utf16ToUtf8Portable(name.View());
  // Only the first match is erased; Add refuses duplicates, so there is at most one.
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const auto& entry) { return SameCommand(entry.key, key); });
  if (it == entries.end()) {
    refusals_.push_back(std::string(what) + " " + key + ": not registered");
    return false;
  }
  entries.erase(it);
  return true;
}

namespace {
// Every register and unregister call is journaled with its name before it is attempted, refused
// ones included.
void Journal(const char* call, const FString& name) {
  Host::Get().Journal(std::string(call) + " " +
                      tarnwick::platform::Utf16ToUtf8Portable(name.View()));
}
}  // namespace

bool Commands::RegisterConsoleCommand(const FString& name,
                                      const ArkApi::ConsoleCommandHandler& handler) {
  Journal("RegisterConsoleCommand", name);
  return Add(console_, "console command", name, handler);
}
bool Commands::RegisterRconCommand(const FString& name, const ArkApi::RconCommandHandler& handler) {
  Journal("RegisterRconCommand", name);
  return Add(rcon_, "RCON command", name, handler);
}
bool Commands::RegisterTimerCallback(const FString& id, const ArkApi::TimerCallback& callback) {
  Journal("RegisterTimerCallback", id);
  return Add(timers_, "timer callback", id, callback);
}
bool Commands::UnregisterConsoleCommand(const FString& name) {
  Journal("UnregisterConsoleCommand", name);
  return Remove(console_, "console command", name);
}
bool Commands::UnregisterRconCommand(const FString& name) {
  Journal("UnregisterRconCommand", name);
  return Remove(rcon_, "RCON command", name);
}
bool Commands::UnregisterTimerCallback(const FString& id) {
  Journal("UnregisterTimerCallback", id);
  return Remove(timers_, "timer callback", id);
}

Dispatch Commands::Console(AShooterPlayerController* player, std::string_view line) {
  const std::string_view word = FirstWord(line);
  const auto it = std::find_if(console_.begin(), console_.end(),
                               [&](const auto& entry) { return SameCommand(entry.key, word); });
  if (it == console_.end()) return Dispatch::kUnknown;
  // A null player is the server console and is never refused; an unknown word is reported as
  // kUnknown before the admin check, even for a non-admin.
  if (player && !player->admin) {
    Host::Get().Note("console command " + std::string(word) + " from " + player->name +
                     " refused: not an admin");
    return Dispatch::kRefused;
  }
  // The handler gets the whole line, command word included.
  FString text{std::string(line)};
  // A copy, so that a handler that unregisters commands cannot pull its own callable away.
  const ArkApi::ConsoleCommandHandler handler = it->handler;
  const std::string name = it->key;
  // The observers see the registered name, which may differ in case from the typed word; the Call
  // views the local copy, which stays valid if the handler erases the entry.
  const Call call{"console", name, std::nullopt};
  if (before_call_) before_call_(call);
  handler(reinterpret_cast<APlayerController*>(player), &text, false);
  if (after_call_) after_call_(call);
  return Dispatch::kRan;
}

Dispatch Commands::Rcon(RCONClientConnection* connection, std::int32_t request_id,
                        std::string_view line) {
  const std::string_view word = FirstWord(line);
  const auto it = std::find_if(rcon_.begin(), rcon_.end(),
                               [&](const auto& entry) { return SameCommand(entry.key, word); });
  if (it == rcon_.end()) {
    // Without a server answer, or when it returns none, the line stays unknown and nothing is
    // recorded.
    if (!server_rcon_) return Dispatch::kUnknown;
    std::optional<ServerReply> reply = server_rcon_(line);
    if (!reply) return Dispatch::kUnknown;
    // The reply is recorded for the connection with the request id and type 0, even when the
    // server does not know the command either.
    Game::Get().RecordRcon({connection->name, request_id, 0, std::move(reply->text)});
    return reply->known ? Dispatch::kRan : Dispatch::kUnknown;
  }
  // The handler gets a packet built from the line, with the request id and the whole line as its
  // body, plus the game's world.
  RCONPacket packet;
  packet.Id = request_id;
  packet.Type = 2;
  packet.Body = FString{std::string(line)};
  packet.Length = static_cast<std::int32_t>(line.size() + 10);
  // Handler and name are copied as in Console, since the handler may unregister its own entry.
  const ArkApi::RconCommandHandler handler = it->handler;
  const std::string name = it->key;
  const Call call{"rcon", name, request_id};
  if (before_call_) before_call_(call);
  handler(connection, &packet, Game::Get().world());
  if (after_call_) after_call_(call);
  return Dispatch::kRan;
}

void Commands::Tick() {
  // The size is read on every pass and each callback is copied before it runs, so a callback that
  // registers or unregisters timers neither loses its own callable nor runs the loop past the end.
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    const ArkApi::TimerCallback callback = timers_[i].handler;
    callback();
  }
}

// Names come back in registration order, as each vector keeps them.
std::vector<std::string> Commands::ConsoleNames() const { return Keys(console_); }
std::vector<std::string> Commands::RconNames() const { return Keys(rcon_); }
std::vector<std::string> Commands::TimerIds() const { return Keys(timers_); }

// Clear also resets the refusal switch and the refusal log, so registrations are accepted again
// afterwards.
void Commands::Clear() {
  console_.clear();
  rcon_.clear();
  timers_.clear();
  refuse_registrations_ = false;
  refusals_.clear();
  before_call_ = nullptr;
  after_call_ = nullptr;
  server_rcon_ = nullptr;
}

void Commands::Abandon() {
  // Registrations left behind are deliberately leaked: their callables' code is gone with the
  // library that made them. Empty tables keep nothing of that library and are only cleared.
  if (!console_.empty()) new std::vector(std::move(console_));
  if (!rcon_.empty()) new std::vector(std::move(rcon_));
  if (!timers_.empty()) new std::vector(std::move(timers_));
  // A moved-from vector is valid but unspecified, so each is cleared to leave the tables empty.
  console_.clear();
  rcon_.clear();
  timers_.clear();
}

}  // namespace sim
