/*
 * Gates the game's DoMate: HookDoMate asks ShouldRefuseMating whether enough hatching eggs lie
 * near the creature, and calls the trampoline only when it does not. Each of the two steps runs
 * inside Contain with its own Failure, so a throw from the check lets the mating proceed.
 */
#include "src/breeding/mating_gate.h"

#include "src/core/config.h"
#include "src/core/contain.h"
#include "src/core/settings.h"
#include "src/host/ark_api.h"
#include "src/host/game_members.h"

void (*DoMateTrampoline)(APrimalDinoCharacter*, APrimalDinoCharacter*) = nullptr;

namespace tarnwick {

namespace {

constexpr Failure kEggCheckFailed{
    .with_reason = "DoMate: the egg check failed, mating allowed: ",
    .unknown = "DoMate: the egg check failed with an unknown error, mating allowed",
    .repeats = true};
constexpr Failure kMatingFailed{.with_reason = "DoMate: the game's DoMate failed: ",
                                .unknown = "DoMate: the game's DoMate failed with an unknown error",
                                .repeats = true};

// A dropped item that holds an egg that would hatch a creature.
bool IsCountedEgg(AActor* actor) {
  if (!actor) return false;
  UClass* dropped_item_class = game::Call(game::kDroppedItemStaticClass, nullptr);
  if (!game::Call(game::kIsA, actor, dropped_item_class)) return false;
  UPrimalItem* item = game::FieldOf(actor, game::kMyItem);
  if (!item) return false;
  if (!game::IsSet(item, game::kIsEgg)) return false;
  return game::FieldOf(item, game::kEggDinoClassToSpawn) != nullptr;
}

}  // namespace

bool ShouldRefuseMating(APrimalDinoCharacter* dino) {
  if (!dino) return false;
  if (!game::FieldOf(dino, game::kBaseEggClass)) return false;
  if (!ReadSetting(settings::kLimitDroppedEggCount)) return false;
  const std::int32_t maximum = ReadSetting(settings::kMaxDroppedEggsNearby);
  const float range = ReadSetting(settings::kCheckForEggsRange);
  USceneComponent* root = game::FieldOf(dino, game::kRootComponent);
  if (!root) return false;  // no location to search around: let the mating proceed
  const FVector location = game::FieldOf(root, game::kRelativeLocation);
  // With the default of -1 the gate is off. A range that is zero, negative or NaN is off too,
  // since !(range > 0) holds for NaN.
  if (maximum == -1) return false;
  if (!(range > 0.0f)) return false;

  const TArray<AActor*> nearby =
      ArkApi::GetApiUtils().GetAllActorsInRange(location, range, kDroppedItemGroup);
  std::int32_t count = 0;
  for (AActor* actor : nearby.Items()) {
    if (IsCountedEgg(actor)) ++count;
    // The test comes after each actor, so a maximum of 3 returns at the third counted egg without
    // scanning the rest. With a maximum of 0, the first actor refuses, egg or not.
    if (count >= maximum) return true;
  }
  return false;
}

}  // namespace tarnwick

void HookDoMate(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate) {
  using tarnwick::Contain;
  bool refuse = false;
  Contain(tarnwick::kEggCheckFailed, [&] { refuse = tarnwick::ShouldRefuseMating(dino); });
  // A refused mating returns here, so the game's DoMate is never called for it.
  if (refuse) return;
  Contain(tarnwick::kMatingFailed, [&] { DoMateTrampoline(dino, mate); });
}
