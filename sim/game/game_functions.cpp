// The game functions, fields and bit fields the simulation serves by name. Each function checks
// its fault switch first and refuses objects that are not live.
#include <cstddef>

#include "sim/game/game.h"
#include "src/host/game_members.h"
#include "src/host/utf16.h"

namespace sim {

namespace {

namespace G = tarnwick::game;

Game& TheGame() { return Game::Get(); }
// Throws when a fault is injected for this member, before the function does anything.
void Fault(const auto& member) { TheGame().members().FaultPoint(member.name); }

// A null creature gives "", as GameAction records null subjects.
std::string NameOf(const APrimalDinoCharacter* dino) {
  return dino ? dino->name.str() : std::string();
}

void* Malloc(std::size_t size, std::uint32_t alignment) {
  Fault(G::kMalloc);
  return TheGame().allocator().Malloc(size, alignment);
}
void* Realloc(void* block, std::size_t size) {
  Fault(G::kRealloc);
  return TheGame().allocator().Realloc(block, size);
}
// Free has no fault point, so giving memory back never throws an injected fault.
void Free(void* block) { TheGame().allocator().Free(block); }

void BeginPlayOriginal(APrimalDinoCharacter* dino) {
  Fault(G::kBeginPlay);
  // A null creature is allowed and recorded with an empty subject; a non-null one must be live.
  if (dino) TheGame().CheckLive(dino, "APrimalDinoCharacter.BeginPlay");
  if (TheGame().begin_play_records())
    TheGame().Record({GameAction::kBeginPlayRan, NameOf(dino), {}});
}

// No liveness check: either creature may be null or retired and is recorded by name only.
void DoMateOriginal(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate) {
  Fault(G::kDoMate);
  TheGame().Record({GameAction::kMatingRan, NameOf(dino), NameOf(mate)});
}

void WeakAssign(FWeakObjectPtr* weak, APrimalDinoCharacter* dino) {
  Fault(G::kWeakAssign);
  // A null creature stores index -1 with serial 0.
  if (!dino) {
    *weak = FWeakObjectPtr{-1, 0};
    return;
  }
  TheGame().CheckLive(dino, "FWeakObjectPtr.operator=");
  *weak = TheGame().WeakOf(dino);
}

// The flag is ignored: a destroyed creature left the table at Retire and never resolves, while a
// dead one still in the world does. An object of any other kind gives null.
APrimalDinoCharacter* WeakGet(const FWeakObjectPtr* weak, bool /*even_if_pending_kill*/) {
  Fault(G::kWeakGet);
  UObject* object = TheGame().Resolve(*weak);
  if (!object || object->kind != ObjectKind::kCreature) return nullptr;
  auto* dino = static_cast<APrimalDinoCharacter*>(object);
  if (TheGame().record_weak_resolves())
    TheGame().Record({GameAction::kWeakResolved, dino->name.str(), {}});
  return dino;
}

bool IsDead(APrimalDinoCharacter* dino) {
  Fault(G::kIsDead);
  TheGame().CheckLive(dino, "APrimalCharacter.IsDead");
  return dino->dead;
}

void Suicide(APrimalDinoCharacter* dino) {
  Fault(G::kSuicide);
  TheGame().CheckLive(dino, "APrimalCharacter.Suicide");
  // Killing a dead creature does nothing and records nothing.
  if (dino->dead) return;
  TheGame().Kill(dino);
  TheGame().Record({GameAction::kSuicide, dino->name.str(), {}});
}

bool Destroy(APrimalDinoCharacter* dino, bool /*net_force*/, bool /*should_modify_level*/) {
  Fault(G::kDestroy);
  TheGame().CheckLive(dino, "AActor.Destroy");
  const std::string name = dino->name.str();
  // The name was copied first; the action records it after the creature is retired.
  TheGame().DestroyActor(dino);
  TheGame().Record({GameAction::kDestroy, name, {}});
  return true;
}

void ClassToStringReference(FString* out, UClass* cls) {
  Fault(G::kClassToStringReference);
  if (cls) TheGame().CheckLive(cls, "UVictoryCore.ClassToStringReference");
  // A null class gives an empty string.
  out->Assign(cls ? std::u16string_view(cls->path) : std::u16string_view());
}

UClass* DroppedItemStaticClass(void* /*unused*/) {
  Fault(G::kDroppedItemStaticClass);
  return TheGame().dropped_item_class();
}

bool IsA(AActor* actor, UClass* cls) {
  Fault(G::kIsA);
  TheGame().CheckLive(actor, "UObjectBaseUtility.IsA");
  // Walks the super chain from the actor's own class. Example: a spawned creature's class has
  // super dino_base_class_, so IsA against the dino base class is true on the second step.
  for (UClass* c = actor->Class; c; c = c->super) {
    if (c == cls) return true;
  }
  return false;
}

void ChatDirect(AShooterPlayerController* player, FString* message, ChatColor color, bool flag) {
  Fault(G::kClientServerChatDirectMessage);
  TheGame().CheckLive(player, "AShooterPlayerController.ClientServerChatDirectMessage");
  // The UTF-16 message is stored as UTF-8 in the chat record.
  TheGame().RecordChat(
      {player->name, tarnwick::platform::Utf16ToUtf8Portable(message->View()), color, flag});
}

void RconSend(RCONClientConnection* connection, std::int32_t id, std::int32_t type,
              FString* message) {
  Fault(G::kRconSendMessage);
  TheGame().CheckLive(connection, "RCONClientConnection.SendMessageW");
  TheGame().RecordRcon(
      {connection->name, id, type, tarnwick::platform::Utf16ToUtf8Portable(message->View())});
}

}  // namespace

// Functions first, then fields by member pointer, then bit fields with the bit they occupy.
void Game::RegisterMembers() {
  Members& m = members_;
  m.Add(G::kMalloc, &Malloc);
  m.Add(G::kRealloc, &Realloc);
  m.Add(G::kFree, &Free);
  m.Add(G::kBeginPlay, &BeginPlayOriginal);
  m.Add(G::kDoMate, &DoMateOriginal);
  m.Add(G::kWeakAssign, &WeakAssign);
  m.Add(G::kWeakGet, &WeakGet);
  m.Add(G::kIsDead, &IsDead);
  m.Add(G::kSuicide, &Suicide);
  m.Add(G::kDestroy, &Destroy);
  m.Add(G::kClassToStringReference, &ClassToStringReference);
  m.Add(G::kDroppedItemStaticClass, &DroppedItemStaticClass);
  m.Add(G::kIsA, &IsA);
  m.Add(G::kClientServerChatDirectMessage, &ChatDirect);
  m.Add(G::kRconSendMessage, &RconSend);

  m.Add(G::kTargetingTeam, &AActor::TargetingTeam);
  m.Add(G::kRootComponent, &AActor::RootComponent);
  m.Add(G::kClass, &UObject::Class);
  m.Add(G::kBaseEggClass, &APrimalDinoCharacter::BaseEggClass);
  m.Add(G::kRelativeLocation, &USceneComponent::RelativeLocation);
  m.Add(G::kMyItem, &ADroppedItem::MyItem);
  m.Add(G::kEggDinoClassToSpawn, &UPrimalItem::EggDinoClassToSpawn);
  m.Add(G::kIsBaby, &APrimalDinoCharacter::dino_flags, kIsBabyBit);
  m.Add(G::kIsEgg, &UPrimalItem::item_flags, kIsEggBit);
}

}  // namespace sim
