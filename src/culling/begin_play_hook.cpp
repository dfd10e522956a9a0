#include "src/culling/begin_play_hook.h"

#include "src/core/config.h"
#include "src/core/contain.h"
#include "src/core/settings.h"
#include "src/culling/cull_check.h"
#include "src/host/game_members.h"
#include "src/timer/timer.h"

void (*BeginPlayTrampoline)(APrimalDinoCharacter*) = nullptr;

namespace {

constexpr tarnwick::Failure kNoCheckScheduled{
    .with_reason = "BeginPlay: no cull check scheduled: ",
    .unknown = "BeginPlay: no cull check scheduled: unknown error",
    .repeats = true};

// The scheduled check: it holds only the weak reference, and its failures are contained by the
// timer's tick, which logs and drops it.
void RunCheck(TWeakObjectPtr<APrimalDinoCharacter> weak_dino) { CheckDino(weak_dino); }

void ScheduleCheck(APrimalDinoCharacter* dino) {
  TWeakObjectPtr<APrimalDinoCharacter> weak_dino;
  tarnwick::game::Call(tarnwick::game::kWeakAssign, &weak_dino, dino);
  Helper::Timer& timer = Helper::Timer::Get();
  const std::int32_t interval = tarnwick::ReadSetting(tarnwick::settings::kIntervalToKill);
  timer.Schedule(&RunCheck, interval, weak_dino);
}

}  // namespace

void HookBeginPlay(APrimalDinoCharacter* dino) {
  tarnwick::Contain(kNoCheckScheduled, [dino] {
    BeginPlayTrampoline(dino);
    if (dino) ScheduleCheck(dino);
  });
}
