// Access to the game's functions, fields and bit fields by lookup name ("AActor.TargetingTeam"),
// through the host. Names are looked up at every use; nothing is cached.
#ifndef TARNWICK_SRC_HOST_GAME_ACCESS_H_
#define TARNWICK_SRC_HOST_GAME_ACCESS_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "src/host/game_types.h"
#include "src/host/host_export.h"

// Lookups by name. A name the host does not know is answered, not refused: null, 0 or offset 0,
// and the host may note it (a host for tests records it as misuse, so that a misspelt name stays
// loud). The helpers below (Call, FieldOf, IsSet) turn that answer into a std::runtime_error that
// names the member. A known field or bit field asked of an object that is null, destroyed or of a
// class without it is undefined in the game.

// The address of the game function `name`, or null when the host knows no such function.
ARK_API void* GetAddress(std::string_view name);
// The address of field `name` inside `object`, or 0 when the host knows no such field.
ARK_API std::uint64_t GetAddress(const void* object, std::string_view name);
// Where bit field `name` of `object` lives; offset 0 when the host knows no such bit field.
ARK_API BitField GetBitField(const void* object, std::string_view name);

namespace tarnwick::game {

// A game function: its lookup name and its type, so that caller and game agree on the call.
template <class Sig>
struct Function;
template <class R, class... Params>
struct Function<R(Params...)> {
  using Pointer = R (*)(Params...);
  std::string_view name;
};

// A field of a game object: its lookup name and the type the game stores it as.
template <class T>
struct Field {
  using Type = T;
  std::string_view name;
};

// A bit field of a game object.
struct Bit {
  std::string_view name;
};

[[noreturn]] inline void ThrowUnresolved(std::string_view what, std::string_view name) {
  throw std::runtime_error(std::string(what) + " not found: " + std::string(name));
}

// Looks the function up and calls it. Throws std::runtime_error when the name does not resolve;
// whatever the game function throws passes through.
template <class R, class... Params, class... Args>
R Call(Function<R(Params...)> fn, Args&&... args) {
  void* address = GetAddress(fn.name);
  if (!address) ThrowUnresolved("game function", fn.name);
  return reinterpret_cast<typename Function<R(Params...)>::Pointer>(address)(
      std::forward<Args>(args)...);
}

// The field of `object` where the game keeps it, as the type the field is declared with. Valid
// while the object lives. Throws std::runtime_error when the name does not resolve.
template <class T>
T& FieldOf(void* object, Field<T> field) {
  const std::uint64_t address = GetAddress(object, field.name);
  if (!address) ThrowUnresolved("game field", field.name);
  return *reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

// True when the bit field of `object` is set (non-zero by the game's bit-field rule). Throws
// std::runtime_error when the name does not resolve.
inline bool IsSet(const void* object, Bit bit) {
  const BitField field = GetBitField(object, bit.name);
  if (!field.offset) ThrowUnresolved("game bit field", bit.name);
  return field.Read() != 0;
}

}  // namespace tarnwick::game

#endif  // TARNWICK_SRC_HOST_GAME_ACCESS_H_
