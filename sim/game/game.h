// The simulated game server: its allocator, lookup tables, objects and world, and a record of what
// the game was asked to do (kills, removals, chat lines, RCON replies, matings). One process-wide
// instance, as in the real server; tests give each case a fresh one with Reset().
#ifndef TARNWICK_SIM_GAME_GAME_H_
#define TARNWICK_SIM_GAME_GAME_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/game/allocator.h"
#include "sim/game/facts.h"
#include "sim/game/members.h"
#include "sim/game/object_pool.h"
#include "sim/game/object_table.h"
#include "sim/game/objects.h"
#include "sim/game/spatial_grid.h"
#include "src/host/host_export.h"
#include "src/host/tarray.h"

namespace sim {

struct CreatureSpec {
  std::string name;
  std::optional<std::u16string> class_path;  // none: the creature has no class
  // The class already found by its path (ClassFor), which is then not looked up again: a populate
  // event finds each of its classes once, not once a creature. Null: class_path says.
  UClass* game_class = nullptr;
  std::int32_t team = kWildTeam;
  bool baby = false;
  bool lays_eggs = false;
  FVector location;
};

struct DroppedItemSpec {
  std::string name;
  FVector location;
  bool has_item = true;
  bool egg = true;
  std::optional<std::u16string> hatches;  // the egg's creature class; none: hatches nothing
};

// Something the game did on a function call.
struct GameAction {
  // kWeakResolved: a weak reference was resolved to the creature `subject` (recorded only while
  // record_weak_resolves is on).
  enum Kind { kSuicide, kDestroy, kMatingRan, kBeginPlayRan, kWeakResolved };
  Kind kind;
  std::string subject;  // creature name ("" for null)
  std::string other;    // the mate, for matings
};

struct ChatLine {
  std::string player;
  std::string text;
  ChatColor color;
  bool flag = false;
};

struct RconReply {
  std::string connection;
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;
};

// A place the hook manager can redirect: the game calls `current`, which is `original` until a
// detour is installed.
struct HookSlot {
  void* original = nullptr;
  void* current = nullptr;
};

class ARK_API Game {
 public:
  static Game& Get();

  // A fresh world: every object deleted, records cleared, faults and misuse cleared, the
  // allocator's account emptied. The hook slots are kept (the host owns hooks).
  void Reset();

  GameAllocator& allocator() { return allocator_; }
  Members& members() { return members_; }

  // Objects.
  UClass* ClassFor(const std::u16string& path);
  UClass* dropped_item_class() const { return dropped_item_class_; }
  APrimalDinoCharacter* Spawn(const CreatureSpec& spec);
  ADroppedItem* Drop(const DroppedItemSpec& spec);
  AShooterPlayerController* AddPlayer(const std::string& name, bool admin);
  RCONClientConnection* OpenRconConnection(const std::string& name);
  // The client went away: the connection object leaves now, its memory at CollectGarbage.
  void CloseRconConnection(RCONClientConnection* connection);
  UWorld* world() const { return world_; }

  // The game's own behaviour, as if from gameplay.
  void BeginPlay(APrimalDinoCharacter* dino);                         // through the hook slot
  void Mate(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate);  // through the hook slot
  // The creature dies; its body stays in the world kBodyDecaySeconds (see DecayBodies).
  void Kill(APrimalDinoCharacter* dino);
  void DestroyActor(AActor* actor);  // leaves the world now, memory at CollectGarbage
  void SetLocation(AActor* actor, FVector location);
  void SetBaby(APrimalDinoCharacter* dino, bool baby);
  void RemoveRootComponent(APrimalDinoCharacter* dino);
  // Frees destroyed objects. Raw pointers to them are invalid afterwards.
  void CollectGarbage();
  // A body lies this many seconds of play after the second of the death, then decays.
  static constexpr std::int64_t kBodyDecaySeconds = 300;
  // The end of one second of play: the bodies of the creatures that died kBodyDecaySeconds
  // seconds before this one leave the world like destroyed actors, their memory freed at the
  // next CollectGarbage. A body destroyed before its time is skipped.
  void DecayBodies();

  // State of a creature whose memory has not been collected: "alive", "dead" or "destroyed".
  static const char* StateOf(const APrimalDinoCharacter* dino);
  FWeakObjectPtr WeakOf(UObject* object) const;
  UObject* Resolve(const FWeakObjectPtr& weak) const;
  bool IsLive(const UObject* object) const { return object && object->magic == kLiveMagic; }

  // Range query of octree group kDroppedItemGroup (any other group is misuse). Storage on the
  // game allocator.
  TArray<AActor*> ActorsInRange(FVector center, float radius, std::int32_t group);
  // Query switches: put `count` null elements at the front of every result; let creatures show up
  // in the group as well, as actors that are not dropped items.
  void set_null_elements_in_queries(int count) { null_elements_ = count; }
  void set_creatures_in_queries(bool on) { creatures_in_queries_ = on; }
  // The dropped items within `radius` of `center`, by the same measure as ActorsInRange, for the
  // simulator's own account of the world: no query is counted, nothing is allocated on the
  // game's allocator, no fault switch applies.
  void DroppedItemsWithin(FVector center, float radius, std::vector<AActor*>& found) const;
  // While on, each weak reference the game resolves to a live or dead creature is recorded as a
  // kWeakResolved action: the plugin does so when a cull check looks for its creature, which is
  // how `run` knows what the creature was at its check. Off after Reset.
  void set_record_weak_resolves(bool on) { record_weak_resolves_ = on; }
  bool record_weak_resolves() const { return record_weak_resolves_; }

  HookSlot* Slot(std::string_view function_name);

  // Where the game's records of what it did go. A sink sees each as the game makes it; those it
  // takes (returns true for) are not kept. Without a sink, or for the rest, the game keeps them
  // for actions() and TakeActions. Reset removes the sink. A run hands its culls to the report as
  // they happen instead of holding a record a culled creature until the tick ends.
  using ActionSink = std::function<bool(const GameAction&)>;
  void set_action_sink(ActionSink sink) { action_sink_ = std::move(sink); }

  // Records of what the game did; Take* hands them over and clears them.
  const std::vector<GameAction>& actions() const { return actions_; }
  std::vector<GameAction> TakeActions();
  const std::vector<ChatLine>& chat() const { return chat_; }
  std::vector<ChatLine> TakeChat();
  const std::vector<RconReply>& rcon_replies() const { return rcon_replies_; }
  std::vector<RconReply> TakeRconReplies();
  std::uint64_t queries() const { return queries_; }

  std::size_t creature_count() const { return creatures_; }      // in the world, alive or dead
  std::size_t bodies_waiting() const { return bodies_.size(); }  // dead, not decayed yet
  // Every game object, live or waiting for CollectGarbage (classes and the world included).
  std::size_t object_count() const { return table_.size() + pending_kill_.size(); }
  std::size_t actor_count() const { return creatures_ + item_grid_.size(); }

  // Whether BeginPlay, the game's own, is recorded as an action (kBeginPlayRan): on after Reset.
  // Tests see from it that the detour called the game's BeginPlay; a populate event of millions of
  // creatures, which nobody reads it for, turns it off while it runs.
  bool begin_play_records() const { return begin_play_records_; }
  void set_begin_play_records(bool on) { begin_play_records_ = on; }

  // Internal: used by the game functions.
  void Record(GameAction action);
  void RecordChat(ChatLine line) { chat_.push_back(std::move(line)); }
  void RecordRcon(RconReply reply) { rcon_replies_.push_back(std::move(reply)); }
  UObject* CheckLive(const void* object, const char* function);

 private:
  Game();
  ~Game();
  // Puts a new object into the object table, which owns it from then on (with the objects
  // waiting for CollectGarbage); deletes it when that fails.
  template <class T>
  T* Adopt(T* object);
  // Destroys an object and gives its memory back where it came from: its pool, or the heap.
  void Delete(UObject* object) noexcept;
  void RegisterMembers();
  void DeleteAll();
  // Takes a live object out of the world: weak references to it resolve to null, any use of it
  // is misuse, and CollectGarbage frees it.
  void Retire(UObject* object);

  GameAllocator allocator_;
  Members members_;
  ObjectTable table_;

  // Dropped items, for the range queries of the mating gate. Creatures have none: nothing asks for
  // them but a test switch (set_creatures_in_queries), and a map of millions kept one up to date
  // for nothing (a fifth of a big run's time).
  SpatialGrid item_grid_;
  std::vector<AActor*> query_scratch_;  // reused by every range query
  // Every object is in table_ while it lives and in pending_kill_ from its destruction until
  // CollectGarbage; the many kinds come from pools, the few from the heap.
  ObjectPool<APrimalDinoCharacter> creature_pool_;
  ObjectPool<USceneComponent> component_pool_;
  ObjectPool<ADroppedItem> dropped_item_pool_;
  ObjectPool<UPrimalItem> item_pool_;
  std::vector<UObject*> pending_kill_;  // destroyed, memory not yet collected
  // The bodies of the dead in the order they died, each with the second of its death.
  struct Body {
    FWeakObjectPtr weak;
    std::int64_t died;
  };
  std::deque<Body> bodies_;
  std::int64_t seconds_played_ = 0;  // DecayBodies calls since Reset
  std::map<std::u16string, UClass*> classes_;
  UClass* dropped_item_class_ = nullptr;
  UClass* dino_base_class_ = nullptr;
  // Found at the first use after Reset, as ClassFor would make them then.
  UClass* egg_base_class_ = nullptr;
  UClass* dropped_item_generic_class_ = nullptr;
  UWorld* world_ = nullptr;
  std::map<std::string, HookSlot, std::less<>> hook_slots_;
  ActionSink action_sink_;
  std::vector<GameAction> actions_;
  std::vector<ChatLine> chat_;
  std::vector<RconReply> rcon_replies_;
  std::size_t creatures_ = 0;
  int null_elements_ = 0;
  bool creatures_in_queries_ = false;
  bool record_weak_resolves_ = false;
  bool begin_play_records_ = true;
  std::uint64_t queries_ = 0;
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_GAME_H_
