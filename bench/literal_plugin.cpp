#include "bench/literal_plugin.h"

#include <string>
#include <tuple>
#include <vector>

#include "src/breeding/mating_gate.h"
#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/culling/cull_check.h"
#include "src/host/ark_api.h"
#include "src/host/game_members.h"
#include "src/host/game_memory.h"
#include "src/host/utf16.h"

namespace tw_bench {

namespace Game = tarnwick::game;
using nlohmann::json;

namespace {

namespace settings = tarnwick::settings;

// The settings the literal copy decides by, each named by its declaration: IntervalToKill where the
// benchmarks and literal_plugin_test schedule a literal check, the others read below, by their
// keys and defaults written out. A setting declared for the plugin and missing here stops this
// file from compiling, so that the benchmarks never compare the plugin with a copy that ignores
// one: read the new setting below as the plugin reads it (or, when it changes nothing the check
// or the gate does, say so beside it), then list it here. literal_plugin_test drives every
// declared setting through both.
constexpr std::tuple kHandled{&settings::kIntervalToKill,       &settings::kKillEvenIfAdultDino,
                              &settings::kIgnoreDinos,          &settings::kKillInsteadOfDestroy,
                              &settings::kLimitDroppedEggCount, &settings::kMaxDroppedEggsNearby,
                              &settings::kCheckForEggsRange};

constexpr bool HandlesEverySetting() {
  using tarnwick::settings_check::Same;
  bool every = true;
  tarnwick::ForEachSetting([&every](const auto& setting) {
    const bool handled = std::apply(
        [&setting](const auto*... listed) {
          return ((Same(listed->group, setting.group) && Same(listed->key, setting.key)) || ...);
        },
        kHandled);
    every = every && handled;
  });
  return every;
}
static_assert(HandlesEverySetting(),
              "a setting the literal copy does not handle: read it in bench/literal_plugin.cpp as "
              "the plugin does, then add it to kHandled");

bool LiteralIsIgnored(const FString& path) {
  const std::vector<std::string> ignore =
      tarnwick::config.value("IgnoreDinos", std::vector<std::string>());
  const std::string utf8 = tarnwick::platform::Utf16ToUtf8(path.View());
  for (const std::string& entry : ignore) {
    if (entry == utf8) return true;
  }
  return false;
}

template <class T>
T GroupSetting(const char* key, const T& fallback) {
  const json group = tarnwick::config.value("DroppedEggs", json::object());
  return group.value(key, fallback);
}

}  // namespace

void LiteralCheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) {
  APrimalDinoCharacter* dino = Game::Call(Game::kWeakGet, &weak_dino, false);
  if (!dino) return;
  if (Game::Call(Game::kIsDead, dino)) return;
  if (!tarnwick::config.value("KillEvenIfAdultDino", false)) {
    if (!Game::IsSet(dino, Game::kIsBaby)) return;
  }
  if (Game::FieldOf(dino, Game::kTargetingTeam) != tarnwick::kCullTeam) return;
  const FString path = BuildBlueprintPath(dino);
  if (LiteralIsIgnored(path)) return;
  if (tarnwick::config.value("KillInsteadOfDestroy", false)) {
    Game::Call(Game::kSuicide, dino);
  } else {
    Game::Call(Game::kDestroy, dino, false, false);
  }
}

void FloorCheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino, bool any_age) {
  APrimalDinoCharacter* dino = Game::Call(Game::kWeakGet, &weak_dino, false);
  if (!dino) return;
  if (Game::Call(Game::kIsDead, dino)) return;
  if (!any_age && !Game::IsSet(dino, Game::kIsBaby)) return;
  if (Game::FieldOf(dino, Game::kTargetingTeam) != tarnwick::kCullTeam) return;
  UClass* dino_class = Game::FieldOf(dino, Game::kClass);
  if (dino_class) {
    FString class_path;
    Game::Call(Game::kClassToStringReference, &class_path, dino_class);
    // "Blueprint'" + the class path less two units + "'" + NUL.
    const auto units = static_cast<std::size_t>(class_path.Len()) + 10;
    tarnwick::game::Free(tarnwick::game::Malloc(units * sizeof(char16_t)));
  }
  Game::Call(Game::kDestroy, dino, false, false);
}

bool LiteralShouldRefuseMating(APrimalDinoCharacter* dino) {
  if (!dino) return false;
  if (!Game::FieldOf(dino, Game::kBaseEggClass)) return false;
  if (!GroupSetting("LimitDroppedEggCount", false)) return false;
  const std::int32_t maximum = GroupSetting("MaxDroppedEggsNearby", std::int32_t{-1});
  const float range = GroupSetting("CheckForEggsRange", 0.0f);
  USceneComponent* root = Game::FieldOf(dino, Game::kRootComponent);
  if (!root) return false;  // the plugin's choice: no location, so the mating proceeds
  const FVector location = Game::FieldOf(root, Game::kRelativeLocation);
  if (maximum == -1 || !(range > 0.0f)) return false;
  const TArray<AActor*> nearby =
      ArkApi::GetApiUtils().GetAllActorsInRange(location, range, tarnwick::kDroppedItemGroup);
  std::int32_t count = 0;
  for (AActor* actor : nearby.Items()) {
    if (actor) {
      UClass* dropped_item_class = Game::Call(Game::kDroppedItemStaticClass, nullptr);
      if (Game::Call(Game::kIsA, actor, dropped_item_class)) {
        UPrimalItem* item = Game::FieldOf(actor, Game::kMyItem);
        if (item && Game::IsSet(item, Game::kIsEgg) &&
            Game::FieldOf(item, Game::kEggDinoClassToSpawn)) {
          ++count;
        }
      }
    }
    if (count >= maximum) return true;
  }
  return false;
}

}  // namespace tw_bench
