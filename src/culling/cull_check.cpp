#include "src/culling/cull_check.h"

#include <string>

#include "src/core/config.h"
#include "src/culling/blueprint_path.h"
#include "src/host/game_members.h"
#include "src/host/utf16.h"

namespace Game = Tarnwick::Game;

void CheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) {
  APrimalDinoCharacter* dino = Game::Call(Game::kWeakGet, &weak_dino, false);
  if (!dino) return;
  if (Game::Call(Game::kIsDead, dino)) return;
  if (!Tarnwick::ReadSetting(Tarnwick::Keys::kKillEvenIfAdultDino,
                             Tarnwick::Defaults::kKillEvenIfAdultDino)) {
    if (!Game::IsSet(dino, Game::kIsBaby)) return;
  }
  if (Game::FieldOf(dino, Game::kTargetingTeam) != Tarnwick::kCullTeam) return;
  const FString path = BuildBlueprintPath(dino);
  if (IsIgnoredDino(path)) return;
  if (Tarnwick::ReadSetting(Tarnwick::Keys::kKillInsteadOfDestroy,
                            Tarnwick::Defaults::kKillInsteadOfDestroy)) {
    Game::Call(Game::kSuicide, dino);
  } else {
    Game::Call(Game::kDestroy, dino, false, false);
  }
}

FString BuildBlueprintPath(APrimalDinoCharacter* dino) {
  UClass* dino_class = Game::FieldOf(dino, Game::kClass);
  if (!dino_class) return FString();
  FString class_path;
  Game::Call(Game::kClassToStringReference, &class_path, dino_class);
  return FString(std::u16string_view(Tarnwick::BlueprintPathText(class_path.View())));
}

bool IsIgnoredDino(const FString& blueprint_path) {
  const std::string utf8 = Tarnwick::Platform::Utf16ToUtf8(blueprint_path.View());
  return Tarnwick::StringListContains(Tarnwick::Keys::kIgnoreDinos, utf8);
}
