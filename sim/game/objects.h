// The simulated game's objects. They complete the classes the plugin only knows by name
// (src/host/game_types.h); the plugin reaches their members through the lookup tables in
// members.h, never directly.
#ifndef TARNWICK_SIM_GAME_OBJECTS_H_
#define TARNWICK_SIM_GAME_OBJECTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/host/game_types.h"

namespace sim {

enum class ObjectKind : std::uint8_t {
  kClass,
  kSceneComponent,
  kCreature,
  kDroppedItem,
  kItem,
  kPlayerController,
  kRconConnection,
  kWorld,
};

const char* KindName(ObjectKind kind);

// Live objects carry kLiveMagic; a destroyed one waiting for garbage collection carries
// kDeadMagic, so any use of it through the lookup tables is caught.
inline constexpr std::uint32_t kLiveMagic = 0x4c495645;  // "LIVE"
inline constexpr std::uint32_t kDeadMagic = 0x44454144;  // "DEAD"

// Bits of the flag words, deliberately not bit 0 so that the bit-field rule is exercised.
inline constexpr std::uint32_t kIsBabyBit = 5;
inline constexpr std::uint32_t kIsEggBit = 3;

}  // namespace sim

struct UObject {
  explicit UObject(sim::ObjectKind object_kind) : kind(object_kind) {}
  virtual ~UObject() = default;
  UObject(const UObject&) = delete;
  UObject& operator=(const UObject&) = delete;

  std::uint32_t magic = sim::kLiveMagic;
  sim::ObjectKind kind;
  std::int32_t index = -1;  // slot in the object table
  std::int32_t serial = 0;  // the slot's serial number when this object took it
  UClass* Class = nullptr;  // "UObjectBase.Class"
};

struct UClass : UObject {
  UClass() : UObject(sim::ObjectKind::kClass) {}
  std::u16string path;
  UClass* super = nullptr;
};

struct USceneComponent : UObject {
  USceneComponent() : UObject(sim::ObjectKind::kSceneComponent) {}
  FVector RelativeLocation;
};

struct AActor : UObject {
  using UObject::UObject;
  std::int32_t TargetingTeam = 0;
  USceneComponent* RootComponent = nullptr;
  FVector location;  // where the spatial index has it; the root component may be gone
  bool in_world = false;
};

struct APrimalDinoCharacter : AActor {
  APrimalDinoCharacter() : AActor(sim::ObjectKind::kCreature) {}
  std::string name;
  std::uint32_t dino_flags = 0;  // holds bIsBaby
  UClass* BaseEggClass = nullptr;
  bool dead = false;
};

struct UPrimalItem : UObject {
  UPrimalItem() : UObject(sim::ObjectKind::kItem) {}
  std::uint32_t item_flags = 0;  // holds bIsEgg
  UClass* EggDinoClassToSpawn = nullptr;
};

struct ADroppedItem : AActor {
  ADroppedItem() : AActor(sim::ObjectKind::kDroppedItem) {}
  std::string name;
  UPrimalItem* MyItem = nullptr;
};

struct APlayerController : AActor {
  APlayerController() : AActor(sim::ObjectKind::kPlayerController) {}
  std::string name;
  bool admin = false;
};

struct AShooterPlayerController : APlayerController {};

struct RCONClientConnection : UObject {
  RCONClientConnection() : UObject(sim::ObjectKind::kRconConnection) {}
  std::string name;
};

struct UWorld : UObject {
  UWorld() : UObject(sim::ObjectKind::kWorld) {}
};

#endif  // TARNWICK_SIM_GAME_OBJECTS_H_
