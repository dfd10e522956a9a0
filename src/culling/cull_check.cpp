/*
 * Runs the delayed cull check on one creature, and builds and matches the blueprint path it relies
 * on. CheckDino resolves the weak reference and applies its filters in turn. It then builds the
 * path with BuildBlueprintPath and looks it up in IgnoreDinos through IsIgnoredDino. Only after
 * every filter has passed does it kill or destroy the creature.
 */
#include "src/culling/cull_check.h"

#include <string>

#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/culling/blueprint_path.h"
#include "src/host/game_members.h"
#include "src/host/utf16.h"

namespace game = tarnwick::game;

void CheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) {
  APrimalDinoCharacter* dino = game::Call(game::kWeakGet, &weak_dino, false);
  // A null result ends the check before anything on the creature is read.
  if (!dino) return;
  if (game::Call(game::kIsDead, dino)) return;
  if (!tarnwick::ReadSetting(tarnwick::settings::kKillEvenIfAdultDino)) {
    if (!game::IsSet(dino, game::kIsBaby)) return;
  }
  // The team is read at check time, so a creature whose team changed after BeginPlay is skipped.
  if (game::FieldOf(dino, game::kTargetingTeam) != tarnwick::kCullTeam) return;
  const FString path = BuildBlueprintPath(dino);
  if (IsIgnoredDino(path)) return;
  if (tarnwick::ReadSetting(tarnwick::settings::kKillInsteadOfDestroy)) {
    game::Call(game::kSuicide, dino);
  } else {
    game::Call(game::kDestroy, dino, false, false);
  }
}

namespace {

// Room on the stack for a blueprint path's UTF-8 form; a longer one (no game class path is near
// this) is converted on the heap instead, with the same result.
constexpr std::size_t kPathBytes = 1536;

}  // namespace

FString BuildBlueprintPath(APrimalDinoCharacter* dino) {
  UClass* dino_class = game::FieldOf(dino, game::kClass);
  if (!dino_class) return FString();
  FString class_path;
  game::Call(game::kClassToStringReference, &class_path, dino_class);
  // Example: class path "Foo.Foo_C" (9 units) keeps "Foo.Foo" and gives "Blueprint'Foo.Foo'", in
  // one allocation.
  return FString::Joined({tarnwick::kBlueprintOpen, tarnwick::KeptClassPath(class_path.View()),
                          tarnwick::kBlueprintClose});
}

bool IsIgnoredDino(const FString& blueprint_path) {
  char bytes[kPathBytes];
  std::size_t size = 0;
  // When this returns false, the same text is converted again on the heap, so the lookup compares
  // identical bytes either way.
  if (tarnwick::platform::Utf16ToUtf8Into(blueprint_path.View(), bytes, sizeof bytes, &size)) {
    return tarnwick::StringListContains(tarnwick::settings::kIgnoreDinos,
                                        std::string_view(bytes, size));
  }
  const std::string utf8 = tarnwick::platform::Utf16ToUtf8(blueprint_path.View());
  return tarnwick::StringListContains(tarnwick::settings::kIgnoreDinos, utf8);
}
