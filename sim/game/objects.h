// The simulated game's objects. They complete the classes the plugin only knows by name
// (src/host/game_types.h); the plugin reaches their members through the lookup tables in
// members.h, never directly.
#ifndef TARNWICK_SIM_GAME_OBJECTS_H_
#define TARNWICK_SIM_GAME_OBJECTS_H_

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "sim/game/object_name.h"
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
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kClass;
  UClass() : UObject(kKind) {}
  std::u16string path;
  UClass* super = nullptr;
};

struct USceneComponent : UObject {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kSceneComponent;
  USceneComponent() : UObject(kKind) {}
  FVector RelativeLocation;
};

struct AActor : UObject {
  using UObject::UObject;
  std::int32_t TargetingTeam = 0;
  std::uint32_t grid_slot = 0;  // its place among the actors of its cell of the spatial index
  USceneComponent* RootComponent = nullptr;
  FVector location;  // where the spatial index has it; the root component may be gone
  bool in_world = false;
};

struct APrimalDinoCharacter : AActor {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kCreature;
  APrimalDinoCharacter() : AActor(kKind) {}
  // In this order a creature takes 104 bytes (GCC), not 120: a map holds millions.
  bool dead = false;
  std::uint32_t dino_flags = 0;  // holds bIsBaby
  sim::ObjectName name;
  UClass* BaseEggClass = nullptr;
};

struct UPrimalItem : UObject {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kItem;
  UPrimalItem() : UObject(kKind) {}
  std::uint32_t item_flags = 0;  // holds bIsEgg
  UClass* EggDinoClassToSpawn = nullptr;
};

struct ADroppedItem : AActor {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kDroppedItem;
  ADroppedItem() : AActor(kKind) {}
  sim::ObjectName name;
  UPrimalItem* MyItem = nullptr;
};

struct APlayerController : AActor {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kPlayerController;
  APlayerController() : AActor(kKind) {}
  std::string name;
  bool admin = false;
};

struct AShooterPlayerController : APlayerController {};

struct RCONClientConnection : UObject {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kRconConnection;
  RCONClientConnection() : UObject(kKind) {}
  std::string name;
};

struct UWorld : UObject {
  static constexpr sim::ObjectKind kKind = sim::ObjectKind::kWorld;
  UWorld() : UObject(kKind) {}
};

namespace sim {

// `object` as an `Object` when it is one (of that class or one derived from it), else null.
template <class Object>
Object* As(UObject* object) {
  bool is;
  if constexpr (std::is_same_v<Object, UObject>) {
    is = true;
  } else if constexpr (std::is_same_v<Object, AActor>) {
    is = object->kind == ObjectKind::kCreature || object->kind == ObjectKind::kDroppedItem ||
         object->kind == ObjectKind::kPlayerController;
  } else {
    is = object->kind == Object::kKind;
  }
  return is ? static_cast<Object*>(object) : nullptr;
}

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_OBJECTS_H_
