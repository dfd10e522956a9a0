#include "src/culling/begin_play_hook.h"

#include <exception>
#include <string>

#include "src/core/config.h"
#include "src/core/plugin_log.h"
#include "src/culling/cull_check.h"
#include "src/host/game_members.h"
#include "src/timer/timer.h"

void (*BeginPlayTrampoline)(APrimalDinoCharacter*) = nullptr;

namespace {

// The scheduled check: it holds only the weak reference, and its failures are contained by the
// timer's tick, which logs and drops it.
void RunCheck(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) { CheckDino(weak_dino); }

void ScheduleCheck(APrimalDinoCharacter* dino) {
  TWeakObjectPtr<APrimalDinoCharacter> weak_dino;
  Tarnwick::Game::Call(Tarnwick::Game::kWeakAssign, &weak_dino, dino);
  Helper::Timer& timer = Helper::Timer::Get();
  const std::int32_t interval =
      Tarnwick::ReadSetting(Tarnwick::Keys::kIntervalToKill, Tarnwick::Defaults::kIntervalToKill);
  timer.Schedule(&RunCheck, interval, weak_dino);
}

}  // namespace

void HookBeginPlay(APrimalDinoCharacter* dino) {
  try {
    BeginPlayTrampoline(dino);
    if (!dino) return;
    ScheduleCheck(dino);
  } catch (const std::exception& error) {
    Tarnwick::LogRepeatedFailure(std::string("BeginPlay: no cull check scheduled: ") +
                                 error.what());
  } catch (...) {
    Tarnwick::LogRepeatedFailure("BeginPlay: no cull check scheduled: unknown error");
  }
}
