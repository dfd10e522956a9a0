// Every game function, field and bit field the plugin reaches, with the type it is used as. The
// simulated game registers its functions and its fields' storage against these same declarations,
// so the two sides cannot disagree on a call or on a field's type: a mismatch does not compile.
#ifndef TARNWICK_SRC_HOST_GAME_MEMBERS_H_
#define TARNWICK_SRC_HOST_GAME_MEMBERS_H_

#include <cstddef>
#include <cstdint>

#include "src/host/fstring.h"
#include "src/host/game_access.h"

namespace tarnwick::game {

// Allocator.
inline constexpr Function<void*(std::size_t, std::uint32_t)> kMalloc{"FMemory.Malloc"};
inline constexpr Function<void*(void*, std::size_t)> kRealloc{"FMemory.Realloc"};
inline constexpr Function<void(void*)> kFree{"FMemory.Free"};

// Hooked functions.
inline constexpr Function<void(APrimalDinoCharacter*)> kBeginPlay{"APrimalDinoCharacter.BeginPlay"};
inline constexpr Function<void(APrimalDinoCharacter*, APrimalDinoCharacter*)> kDoMate{
    "APrimalDinoCharacter.DoMate"};

// Weak references and creatures.
inline constexpr Function<void(FWeakObjectPtr*, APrimalDinoCharacter*)> kWeakAssign{
    "FWeakObjectPtr.operator="};
inline constexpr Function<APrimalDinoCharacter*(const FWeakObjectPtr*, bool)> kWeakGet{
    "FWeakObjectPtr.Get"};
inline constexpr Function<bool(APrimalDinoCharacter*)> kIsDead{"APrimalCharacter.IsDead"};
inline constexpr Function<void(APrimalDinoCharacter*)> kSuicide{"APrimalCharacter.Suicide"};
inline constexpr Function<bool(APrimalDinoCharacter*, bool, bool)> kDestroy{"AActor.Destroy"};
inline constexpr Function<void(FString*, UClass*)> kClassToStringReference{
    "UVictoryCore.ClassToStringReference"};
inline constexpr Field<std::int32_t> kTargetingTeam{"AActor.TargetingTeam"};
inline constexpr Field<UClass*> kClass{"UObjectBase.Class"};
inline constexpr Bit kIsBaby{"APrimalDinoCharacter.bIsBaby"};

// Eggs and dropped items.
inline constexpr Function<UClass*(void*)> kDroppedItemStaticClass{
    "ADroppedItem.GetPrivateStaticClass"};
inline constexpr Function<bool(AActor*, UClass*)> kIsA{"UObjectBaseUtility.IsA"};
inline constexpr Field<UClass*> kBaseEggClass{"APrimalDinoCharacter.BaseEggClass"};
inline constexpr Field<USceneComponent*> kRootComponent{"AActor.RootComponent"};
inline constexpr Field<FVector> kRelativeLocation{"USceneComponent.RelativeLocation"};
inline constexpr Field<UPrimalItem*> kMyItem{"ADroppedItem.MyItem"};
inline constexpr Field<UClass*> kEggDinoClassToSpawn{"UPrimalItem.EggDinoClassToSpawn"};
inline constexpr Bit kIsEgg{"UPrimalItem.bIsEgg"};

// Replies to commands.
inline constexpr Function<void(AShooterPlayerController*, FString*, ChatColor, bool)>
    kClientServerChatDirectMessage{"AShooterPlayerController.ClientServerChatDirectMessage"};
inline constexpr Function<void(RCONClientConnection*, std::int32_t, std::int32_t, FString*)>
    kRconSendMessage{"RCONClientConnection.SendMessageW"};

}  // namespace tarnwick::game

#endif  // TARNWICK_SRC_HOST_GAME_MEMBERS_H_
