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
  if (!dino) return;
  if (game::Call(game::kIsDead, dino)) return;
  if (!tarnwick::ReadSetting(tarnwick::settings::kKillEvenIfAdultDino)) {
    if (!game::IsSet(dino, game::kIsBaby)) return;
  }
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

// Room on the stack for a blueprint path and for its UTF-8 form; a longer one (no game class path
// is near this) is built on the heap instead, with the same result.
constexpr std::size_t kPathUnits = 512;
constexpr std::size_t kPathBytes = 3 * kPathUnits;

}  // namespace

FString BuildBlueprintPath(APrimalDinoCharacter* dino) {
  UClass* dino_class = game::FieldOf(dino, game::kClass);
  if (!dino_class) return FString();
  FString class_path;
  game::Call(game::kClassToStringReference, &class_path, dino_class);
  const std::u16string_view class_text = class_path.View();
  if (tarnwick::BlueprintPathSize(class_text) > kPathUnits) {
    return FString(std::u16string_view(tarnwick::BlueprintPathText(class_text)));
  }
  char16_t units[kPathUnits];
  return FString(tarnwick::WriteBlueprintPath(class_text, units));
}

bool IsIgnoredDino(const FString& blueprint_path) {
  char bytes[kPathBytes];
  std::size_t size = 0;
  if (tarnwick::platform::Utf16ToUtf8Into(blueprint_path.View(), bytes, sizeof bytes, &size)) {
    return tarnwick::StringListContains(tarnwick::settings::kIgnoreDinos,
                                        std::string_view(bytes, size));
  }
  const std::string utf8 = tarnwick::platform::Utf16ToUtf8(blueprint_path.View());
  return tarnwick::StringListContains(tarnwick::settings::kIgnoreDinos, utf8);
}
