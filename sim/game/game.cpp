/*
 * Builds and runs the simulated game. Every object comes from a pool or the heap and is handed to
 * the object table by Adopt. When destroyed, Retire moves it to pending_kill_, where it stays
 * until CollectGarbage frees it. Spawn and Drop put creatures and dropped items together with
 * their classes and root components, and a dropped item may also get its inner item. Dropped items
 * are also indexed in item_grid_, which ActorsInRange and DroppedItemsWithin search. BeginPlay and
 * Mate call through hook slots, so a detour can take the place of the game's own function, and
 * Record sends each action to the sink or to actions_.
 */
#include "sim/game/game.h"

#include <algorithm>
#include <stdexcept>

#include "src/host/game_members.h"

namespace sim {

// Gives the game's type name for a kind, for misuse messages; any value outside the enumerators
// gives "object".
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kClass:
      return "UClass";
    case ObjectKind::kSceneComponent:
      return "USceneComponent";
    case ObjectKind::kCreature:
      return "APrimalDinoCharacter";
    case ObjectKind::kDroppedItem:
      return "ADroppedItem";
    case ObjectKind::kItem:
      return "UPrimalItem";
    case ObjectKind::kPlayerController:
      return "AShooterPlayerController";
    case ObjectKind::kRconConnection:
      return "RCONClientConnection";
    case ObjectKind::kWorld:
      return "UWorld";
  }
  return "object";
}

Game& Game::Get() {
  static Game game;
  return game;
}

// RegisterMembers must run first: each hook slot starts with the address registered for its name,
// so current equals original until a detour replaces current. An unregistered name would leave
// both null.
Game::Game() {
  RegisterMembers();
  for (const auto& fn : {tarnwick::game::kBeginPlay.name, tarnwick::game::kDoMate.name}) {
    void* original = members_.Original(fn);
    hook_slots_.emplace(std::string(fn), HookSlot{original, original});
  }
  // Reset makes the base classes and the world, so the game is usable as soon as Get first
  // returns.
  Reset();
}

Game::~Game() { DeleteAll(); }

template <class T>
T* Game::Adopt(T* object) {
  // Until Add succeeds nothing owns the object, so a throwing Add frees it here before the
  // exception goes on; after Add the table owns it.
  try {
    table_.Add(object);
  } catch (...) {
    Delete(object);
    throw;
  }
  return object;
}

// The switch must match where each kind was made: the four pooled kinds go back to their pools,
// and every other kind was made with new.
void Game::Delete(UObject* object) noexcept {
  switch (object->kind) {
    case ObjectKind::kCreature:
      creature_pool_.Free(static_cast<APrimalDinoCharacter*>(object));
      return;
    case ObjectKind::kSceneComponent:
      component_pool_.Free(static_cast<USceneComponent*>(object));
      return;
    case ObjectKind::kDroppedItem:
      dropped_item_pool_.Free(static_cast<ADroppedItem*>(object));
      return;
    case ObjectKind::kItem:
      item_pool_.Free(static_cast<UPrimalItem*>(object));
      return;
    default:
      delete object;
  }
}

// Deletes live and pending objects alike and then empties every index that pointed at them.
// Records, switches and hook slots are left to Reset or kept.
void Game::DeleteAll() {
  table_.ForEach([this](UObject* object) { Delete(object); });
  for (UObject* object : pending_kill_) Delete(object);
  pending_kill_.clear();
  bodies_.clear();
  seconds_played_ = 0;
  table_.Clear();
  item_grid_.Clear();
  query_scratch_.clear();
  classes_.clear();
  egg_base_class_ = nullptr;
  dropped_item_generic_class_ = nullptr;
}

// DeleteAll runs first, then the two base classes and the world are made again in the same order
// after every Reset.
void Game::Reset() {
  DeleteAll();
  action_sink_ = nullptr;
  actions_.clear();
  chat_.clear();
  rcon_replies_.clear();
  creatures_ = 0;
  null_elements_ = 0;
  creatures_in_queries_ = false;
  record_weak_resolves_ = false;
  begin_play_records_ = true;
  queries_ = 0;
  members_.ClearFaults();
  members_.ClearMisuse();
  allocator_.Reset();
  dropped_item_class_ = ClassFor(u"/Script/ShooterGame.DroppedItem");
  dino_base_class_ = ClassFor(u"/Script/ShooterGame.PrimalDinoCharacter");
  world_ = Adopt(new UWorld);
}

// Classes are unique by path: a second call with the same path returns the first object. The
// unique_ptr holds the class only until Adopt; after that the table owns it and classes_ keeps a
// raw pointer.
UClass* Game::ClassFor(const std::u16string& path) {
  const auto it = classes_.find(path);
  if (it != classes_.end()) return it->second;
  auto cls = std::make_unique<UClass>();
  cls->path = path;
  UClass* raw = Adopt(cls.release());
  classes_.emplace(path, raw);
  return raw;
}

APrimalDinoCharacter* Game::Spawn(const CreatureSpec& spec) {
  // Classes first, in the order the game has always made them: a class new to the game takes its
  // place in the object table before the creature.
  UClass* cls = spec.game_class;
  // game_class wins over class_path; with neither, the creature's Class stays null.
  if (!cls && spec.class_path) cls = ClassFor(*spec.class_path);
  // Each spawn sets the class's super to the dino base, so IsA against the base class holds for
  // every creature that has a class.
  if (cls) cls->super = dino_base_class_;
  UClass* egg_class = nullptr;
  if (spec.lays_eggs) {
    // The egg base class is made lazily at the first egg layer after Reset, so it takes its place
    // in the table before that creature.
    if (!egg_base_class_) egg_base_class_ = ClassFor(u"/Game/PrimalEarth/Test/Egg_Base.Egg_Base_C");
    egg_class = egg_base_class_;
  }
  APrimalDinoCharacter* dino = creature_pool_.Make();
  // Assigning the name can throw; the creature is not in the table yet, so it must be freed here
  // by hand.
  try {
    dino->name = spec.name;
  } catch (...) {
    Delete(dino);
    throw;
  }
  dino->Class = cls;
  dino->TargetingTeam = spec.team;
  if (spec.baby) dino->dino_flags |= 1u << kIsBabyBit;
  dino->dino_flags |= 1u << 0 | 1u << 9;  // neighbouring bits of other flags
  dino->BaseEggClass = egg_class;
  // The creature is adopted before its root component, so it enters the table first.
  Adopt(dino);
  USceneComponent* root = Adopt(component_pool_.Make());
  root->RelativeLocation = spec.location;
  dino->RootComponent = root;
  dino->location = spec.location;
  dino->in_world = true;
  // creatures_ counts creatures in the world, alive or dead; only DestroyActor lowers it.
  ++creatures_;
  return dino;
}

ADroppedItem* Game::Drop(const DroppedItemSpec& spec) {
  if (!dropped_item_generic_class_) {
    dropped_item_generic_class_ =
        ClassFor(u"/Game/PrimalEarth/CoreBlueprints/DroppedItemGeneric.DroppedItemGeneric_C");
  }
  ADroppedItem* dropped = dropped_item_pool_.Make();
  try {
    dropped->name = spec.name;
  } catch (...) {
    Delete(dropped);
    throw;
  }
  dropped->Class = dropped_item_generic_class_;
  // Every drop shares one generic class, and its super is set to the DroppedItem class each time,
  // so IsA against dropped_item_class() holds.
  dropped->Class->super = dropped_item_class_;
  Adopt(dropped);
  if (spec.has_item) {
    // The hatched class is looked up before the item is made, so a new class enters the table
    // ahead of the item.
    UClass* hatches = spec.hatches ? ClassFor(*spec.hatches) : nullptr;
    UPrimalItem* item = Adopt(item_pool_.Make());
    item->item_flags = 1u << 1 | 1u << 7;  // neighbouring bits of other flags
    if (spec.egg) item->item_flags |= 1u << kIsEggBit;
    item->EggDinoClassToSpawn = hatches;
    dropped->MyItem = item;
  }
  USceneComponent* root = Adopt(component_pool_.Make());
  root->RelativeLocation = spec.location;
  dropped->RootComponent = root;
  // The grid holds where an in-world dropped item is; its location field is not set (see
  // SetLocation).
  item_grid_.Insert(dropped, spec.location);
  dropped->in_world = true;
  return dropped;
}

AShooterPlayerController* Game::AddPlayer(const std::string& name, bool admin) {
  auto player = std::make_unique<AShooterPlayerController>();
  player->name = name;
  player->admin = admin;
  return Adopt(player.release());
}

RCONClientConnection* Game::OpenRconConnection(const std::string& name) {
  auto connection = std::make_unique<RCONClientConnection>();
  connection->name = name;
  return Adopt(connection.release());
}

void Game::CloseRconConnection(RCONClientConnection* connection) {
  // The IsLive check makes closing twice, or closing an already retired connection, do nothing.
  if (IsLive(connection)) Retire(connection);
}

void Game::BeginPlay(APrimalDinoCharacter* dino) {
  // Calls whatever the slot holds now: the game's own BeginPlayOriginal or an installed detour.
  reinterpret_cast<void (*)(APrimalDinoCharacter*)>(Slot(tarnwick::game::kBeginPlay.name)->current)(
      dino);
}

void Game::Mate(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate) {
  reinterpret_cast<void (*)(APrimalDinoCharacter*, APrimalDinoCharacter*)>(
      Slot(tarnwick::game::kDoMate.name)->current)(dino, mate);
}

void Game::Kill(APrimalDinoCharacter* dino) {
  // A second Kill is ignored, so each creature has at most one body entry. The body is kept by
  // weak reference so that one destroyed early can be skipped.
  if (dino->dead) return;
  dino->dead = true;
  bodies_.push_back({WeakOf(dino), seconds_played_});
}

void Game::DecayBodies() {
  ++seconds_played_;
  // Bodies are in death order, so the loop stops at the first one not yet due. Example: a death at
  // second 10 decays on the call that makes seconds_played_ 311, since 311 - 10 > 300.
  while (!bodies_.empty() && seconds_played_ - bodies_.front().died > kBodyDecaySeconds) {
    if (UObject* body = Resolve(bodies_.front().weak)) DestroyActor(static_cast<AActor*>(body));
    bodies_.pop_front();
  }
}

void Game::DestroyActor(AActor* actor) {
  // An actor that is not live is ignored, so destroying twice does nothing. Its root component and
  // a dropped item's inner item are retired with it.
  if (!IsLive(actor)) return;
  if (actor->in_world && actor->kind == ObjectKind::kDroppedItem) item_grid_.Remove(actor);
  actor->in_world = false;
  if (actor->kind == ObjectKind::kCreature) --creatures_;
  if (actor->RootComponent) Retire(actor->RootComponent);
  if (actor->kind == ObjectKind::kDroppedItem) {
    auto* dropped = static_cast<ADroppedItem*>(actor);
    if (dropped->MyItem) Retire(dropped->MyItem);
  }
  Retire(actor);
}

void Game::SetLocation(AActor* actor, FVector location) {
  // The root component always follows. An in-world dropped item moves in the grid, which holds its
  // place; any other actor, or a dropped item out of the world, stores the place in location.
  if (actor->RootComponent) actor->RootComponent->RelativeLocation = location;
  if (actor->in_world && actor->kind == ObjectKind::kDroppedItem) {
    item_grid_.Move(actor, location);
  } else {
    actor->location = location;
  }
}

// Only the baby bit changes; the neighbouring bits set in Spawn stay.
void Game::SetBaby(APrimalDinoCharacter* dino, bool baby) {
  if (baby) {
    dino->dino_flags |= 1u << kIsBabyBit;
  } else {
    dino->dino_flags &= ~(1u << kIsBabyBit);
  }
}

void Game::RemoveRootComponent(APrimalDinoCharacter* dino) {
  if (!dino->RootComponent) return;
  USceneComponent* root = dino->RootComponent;
  // The pointer is cleared before retiring, so the creature never points at a retired component.
  dino->RootComponent = nullptr;
  Retire(root);
}

void Game::Retire(UObject* object) {
  // Leaving the table stops weak references from resolving, and the dead magic makes CheckLive and
  // LiveObject refuse the object. Its memory stays readable until CollectGarbage.
  table_.Remove(object);
  object->magic = kDeadMagic;
  pending_kill_.push_back(object);
}

void Game::CollectGarbage() {
  for (UObject* object : pending_kill_) Delete(object);
  pending_kill_.clear();
}

const char* Game::StateOf(const APrimalDinoCharacter* dino) {
  // Reads the magic field, so it can only be called before CollectGarbage frees the creature.
  if (dino->magic != kLiveMagic) return "destroyed";
  return dino->dead ? "dead" : "alive";
}

// A weak reference is the object's table index and serial; Resolve passes that pair back to the
// table.
FWeakObjectPtr Game::WeakOf(UObject* object) const {
  FWeakObjectPtr weak;
  weak.opaque_index = object->index;
  weak.opaque_serial = object->serial;
  return weak;
}

UObject* Game::Resolve(const FWeakObjectPtr& weak) const {
  return table_.Resolve(weak.opaque_index, weak.opaque_serial);
}

TArray<AActor*> Game::ActorsInRange(FVector center, float radius, std::int32_t group) {
  // Fail throws, so any group other than kDroppedItemGroup ends the call here, before the fault
  // point and the query count.
  if (group != kDroppedItemGroup) {
    members_.Fail("GetAllActorsInRange: the simulation has no octree group " +
                  std::to_string(group));
  }
  members_.FaultPoint("GetAllActorsInRange");
  ++queries_;
  std::vector<AActor*>& found = query_scratch_;
  item_grid_.Query(center, radius, found);
  if (creatures_in_queries_) {
    // Creatures have no spatial index (only this switch asks for them): all in the world are
    // looked at.
    if (radius >= 0.0f) {
      // Squared once, so each creature is compared by squared distance.
      const double radius_sq = static_cast<double>(radius) * radius;
      table_.ForEach([&](UObject* object) {
        auto* creature = As<APrimalDinoCharacter>(object);
        if (creature && creature->in_world && SpatialGrid::Within(creature, center, radius_sq)) {
          found.push_back(creature);
        }
      });
    }
    // Sorted by table index only when creatures may have been added, so items and creatures come
    // mixed in index order.
    std::sort(found.begin(), found.end(),
              [](const AActor* a, const AActor* b) { return a->index < b->index; });
  }
  // Example: two actors found with null_elements_ 3 give count 5: slots 0 to 2 are null and the
  // actors fill slots 3 and 4. A count of 0 returns an empty array without allocating.
  const std::size_t count = found.size() + static_cast<std::size_t>(null_elements_);
  if (count == 0) return TArray<AActor*>();
  auto* data = static_cast<AActor**>(allocator_.Malloc(count * sizeof(AActor*), 0));
  // A failed game allocation becomes std::bad_alloc rather than a null array.
  if (!data) throw std::bad_alloc();
  std::fill_n(data, null_elements_, nullptr);
  std::copy(found.begin(), found.end(), data + null_elements_);
  return TArray<AActor*>(data, static_cast<std::int32_t>(count), static_cast<std::int32_t>(count));
}

void Game::DroppedItemsWithin(FVector center, float radius, std::vector<AActor*>& found) const {
  item_grid_.Query(center, radius, found);
}

HookSlot* Game::Slot(std::string_view function_name) {
  // Null for a name without a slot; only BeginPlay and DoMate have slots.
  const auto it = hook_slots_.find(function_name);
  return it == hook_slots_.end() ? nullptr : &it->second;
}

// std::exchange hands the records over and leaves the member empty.
std::vector<GameAction> Game::TakeActions() { return std::exchange(actions_, {}); }
std::vector<ChatLine> Game::TakeChat() { return std::exchange(chat_, {}); }
std::vector<RconReply> Game::TakeRconReplies() { return std::exchange(rcon_replies_, {}); }

void Game::Record(GameAction action) {
  // A sink that returns true takes the action; if it returns false, or there is no sink, the
  // action is kept.
  if (action_sink_ && action_sink_(action)) return;
  actions_.push_back(std::move(action));
}

UObject* Game::CheckLive(const void* object, const char* function) {
  auto* obj = static_cast<UObject*>(const_cast<void*>(object));
  // Fail throws, so the return is reached only for a live object.
  if (!obj || obj->magic != kLiveMagic) {
    members_.Fail(std::string(function) + " called on " +
                  (obj ? "an object that is not live" : "a null object"));
  }
  return obj;
}

}  // namespace sim
