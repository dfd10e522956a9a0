#include "src/culling/cull_check.h"

#include <string>

#include "src/core/config.h"
#include "src/culling/blueprint_path.h"
#include "src/host/game_members.h"
#include "src/host/utf16.h"

namespace game = tarnwick::game;

void CheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) {
  APrimalDinoCharacter* dino = game::Call(game::kWeakGet, &weak_dino, false);
  if (!dino) return;
  if (game::Call(game::kIsDead, dino)) return;
  if (!tarnwick::ReadSetting(tarnwick::keys::kKillEvenIfAdultDino,
                             tarnwick::defaults::kKillEvenIfAdultDino)) {
    if (!game::IsSet(dino, game::kIsBaby)) return;
  }
  if (game::FieldOf(dino, game::kTargetingTeam) != tarnwick::kCullTeam) return;
  const FString path = BuildBlueprintPath(dino);
  if (IsIgnoredDino(path)) return;
  if (tarnwick::ReadSetting(tarnwick::keys::kKillInsteadOfDestroy,
                            tarnwick::defaults::kKillInsteadOfDestroy)) {
    game::Call(game::kSuicide, dino);
  } else {
    game::Call(game::kDestroy, dino, false, false);
  }
}

FString BuildBlueprintPath(APrimalDinoCharacter* dino) {
  UClass* dino_class = game::FieldOf(dino, game::kClass);
  if (!dino_class) return FString();
  FString class_path;
  game::Call(game::kClassToStringReference, &class_path, dino_class);
  return FString(std::u16string_view(tarnwick::BlueprintPathText(class_path.View())));
}

bool IsIgnoredDino(const FString& blueprint_path) {
  const std::string utf8 = tarnwick::platform::Utf16ToUtf8(blueprint_path.View());
  return tarnwick::StringListContains(tarnwick::keys::kIgnoreDinos, utf8);
}
