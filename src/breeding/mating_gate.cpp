#include "src/breeding/mating_gate.h"

#include <exception>
#include <string>

#include "src/core/config.h"
#include "src/core/plugin_log.h"
#include "src/host/ark_api.h"
#include "src/host/game_members.h"

void (*DoMateTrampoline)(APrimalDinoCharacter*, APrimalDinoCharacter*) = nullptr;

namespace Tarnwick {

namespace {

constexpr auto kSearchGroup = static_cast<EServerOctreeGroup::Type>(9);

// A dropped item that holds an egg that would hatch a creature.
bool IsCountedEgg(AActor* actor) {
  if (!actor) return false;
  UClass* dropped_item_class = Game::Call(Game::kDroppedItemStaticClass, nullptr);
  if (!Game::Call(Game::kIsA, actor, dropped_item_class)) return false;
  UPrimalItem* item = Game::FieldOf(actor, Game::kMyItem);
  if (!item) return false;
  if (!Game::IsSet(item, Game::kIsEgg)) return false;
  return Game::FieldOf(item, Game::kEggDinoClassToSpawn) != nullptr;
}

}  // namespace

bool ShouldRefuseMating(APrimalDinoCharacter* dino) {
  if (!dino) return false;
  if (!Game::FieldOf(dino, Game::kBaseEggClass)) return false;
  if (!ReadGroupSetting(Keys::kDroppedEggs, Keys::kLimitDroppedEggCount,
                        Defaults::kLimitDroppedEggCount)) {
    return false;
  }
  const std::int32_t maximum = ReadGroupSetting(Keys::kDroppedEggs, Keys::kMaxDroppedEggsNearby,
                                                Defaults::kMaxDroppedEggsNearby);
  const float range =
      ReadGroupSetting(Keys::kDroppedEggs, Keys::kCheckForEggsRange, Defaults::kCheckForEggsRange);
  USceneComponent* root = Game::FieldOf(dino, Game::kRootComponent);
  if (!root) return false;  // no location to search around: let the mating proceed
  const FVector location = Game::FieldOf(root, Game::kRelativeLocation);
  if (maximum == -1) return false;
  if (!(range > 0.0f)) return false;

  const TArray<AActor*> nearby =
      ArkApi::GetApiUtils().GetAllActorsInRange(location, range, kSearchGroup);
  std::int32_t count = 0;
  for (AActor* actor : nearby.Items()) {
    if (IsCountedEgg(actor)) ++count;
    if (count >= maximum) return true;
  }
  return false;
}

}  // namespace Tarnwick

void HookDoMate(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate) {
  bool refuse = false;
  try {
    refuse = Tarnwick::ShouldRefuseMating(dino);
  } catch (const std::exception& error) {
    Tarnwick::LogRepeatedFailure(std::string("DoMate: the egg check failed, mating allowed: ") +
                                 error.what());
  } catch (...) {
    Tarnwick::LogRepeatedFailure(
        "DoMate: the egg check failed with an unknown error, mating allowed");
  }
  if (refuse) return;
  try {
    DoMateTrampoline(dino, mate);
  } catch (const std::exception& error) {
    Tarnwick::LogRepeatedFailure(std::string("DoMate: the game's DoMate failed: ") + error.what());
  } catch (...) {
    Tarnwick::LogRepeatedFailure("DoMate: the game's DoMate failed with an unknown error");
  }
}
