// The simulated host's command registry: console and RCON commands and timer callbacks. It keeps
// its own copies of names and callables (the name copies on the game's allocator), refuses a
// second registration of a name, and dispatches console commands only for admins and the server
// console itself.
#ifndef TARNWICK_SIM_HOST_COMMANDS_H_
#define TARNWICK_SIM_HOST_COMMANDS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/host/ark_api.h"
#include "src/host/host_export.h"

namespace sim {

enum class Dispatch { kRan, kUnknown, kRefused };

class ARK_API Commands : public ArkApi::ICommands {
 public:
  bool RegisterConsoleCommand(const FString& name,
                              const ArkApi::ConsoleCommandHandler& handler) override;
  bool RegisterRconCommand(const FString& name, const ArkApi::RconCommandHandler& handler) override;
  bool RegisterTimerCallback(const FString& id, const ArkApi::TimerCallback& callback) override;
  bool UnregisterConsoleCommand(const FString& name) override;
  bool UnregisterRconCommand(const FString& name) override;
  bool UnregisterTimerCallback(const FString& id) override;

  // A console line from `player` (null: the server console itself). The first word names the
  // command, matched without regard to ASCII case. Non-admin players are refused.
  Dispatch Console(AShooterPlayerController* player, std::string_view line);
  // An RCON command from an authenticated connection, with its request id. One no plugin
  // registered goes to the server's own commands (set_server_rcon), whose reply is sent as the
  // game sends a reply (type 0, the request's id).
  Dispatch Rcon(RCONClientConnection* connection, std::int32_t request_id, std::string_view line);
  // One host timer period: every timer callback runs once, in registration order.
  void Tick();

  // One console or RCON command whose handler runs.
  struct Call {
    std::string_view channel;                // "console" or "rcon"
    std::string_view name;                   // the name the command was registered under
    std::optional<std::int32_t> request_id;  // RCON: the id of the request; none on the console
  };
  // `before` is called just before a command's handler runs, `after` once it returned (its
  // replies sent); either may be null. The simulator's own aids hang here (the copy of
  // config.json the plugin reads at "tw.reload", the config check after it); the handler, its
  // caller and its replies are the same with or without them.
  using CallObserver = std::function<void(const Call& call)>;
  void set_call_observers(CallObserver before, CallObserver after) {
    before_call_ = std::move(before);
    after_call_ = std::move(after);
  }

  // The server's own answer to an RCON command no plugin registered: a dedicated server has
  // commands of its own beside the plugins'. `known` false: the server does not know it either,
  // and `text` says so.
  struct ServerReply {
    std::string text;
    bool known = true;
  };
  // Asked with the line of each RCON command no plugin registered; none leaves it unknown, with
  // no reply (the caller answers it). May be null.
  using ServerRcon = std::function<std::optional<ServerReply>(std::string_view line)>;
  void set_server_rcon(ServerRcon answer) { server_rcon_ = std::move(answer); }

  std::vector<std::string> ConsoleNames() const;
  std::vector<std::string> RconNames() const;
  std::vector<std::string> TimerIds() const;
  bool empty() const { return console_.empty() && rcon_.empty() && timers_.empty(); }

  // Fault switch: every registration is refused (returns false) until cleared.
  void set_refuse_registrations(bool refuse) { refuse_registrations_ = refuse; }
  // Registrations and removals the host refused, one line each.
  const std::vector<std::string>& refusals() const { return refusals_; }

  // Drops everything, the observers too. Entries whose callables live in an unloaded library must
  // be abandoned instead (Abandon), since destroying them would run that library's code.
  void Clear();
  void Abandon();

 private:
  template <class Handler>
  struct Entry {
    std::string key;  // the name in UTF-8, for matching
    FString name;     // the host's own copy
    Handler handler;
  };
  template <class Handler>
  bool Add(std::vector<Entry<Handler>>& entries, const char* what, const FString& name,
           const Handler& handler);
  template <class Handler>
  bool Remove(std::vector<Entry<Handler>>& entries, const char* what, const FString& name);

  std::vector<Entry<ArkApi::ConsoleCommandHandler>> console_;
  std::vector<Entry<ArkApi::RconCommandHandler>> rcon_;
  std::vector<Entry<ArkApi::TimerCallback>> timers_;
  bool refuse_registrations_ = false;
  std::vector<std::string> refusals_;
  CallObserver before_call_;
  CallObserver after_call_;
  ServerRcon server_rcon_;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_COMMANDS_H_
