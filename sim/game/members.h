// The simulated game's lookup tables: game functions, fields and bit fields by name, as the
// host's GetAddress and GetBitField serve them. An unknown name is answered as the host's contract
// says (null, 0, offset 0) and recorded as misuse, so it stays loud in tests. A known field asked
// of an object that does not have it, or of an object that is not live, is recorded as misuse and
// thrown. Fault switches make a named member throw on use.
#ifndef TARNWICK_SIM_GAME_MEMBERS_H_
#define TARNWICK_SIM_GAME_MEMBERS_H_

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "sim/game/objects.h"
#include "src/host/game_access.h"
#include "src/host/host_export.h"

namespace sim {

// Heterogeneous lookup by string_view, without building a std::string per lookup. Every lookup of
// the plugin passes through here, so the hash reads only the length and the first and last eight
// bytes, which tell the game's member names apart; the table's equality test decides the rest.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (name.size() >= sizeof(head)) {
      std::memcpy(&head, name.data(), sizeof(head));
      std::memcpy(&tail, name.data() + name.size() - sizeof(tail), sizeof(tail));
    } else {
      std::memcpy(&head, name.data(), name.size());
    }
    std::uint64_t hash = (name.size() ^ head) * 0x9E3779B97F4A7C15ull;
    hash = (hash ^ tail ^ (hash >> 32)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }
};

class ARK_API Members {
 public:
  Members();

  // Registers `impl` under the function's name. Its type must be the plugin's declaration.
  template <class R, class... Params, class Impl>
  void Add(tarnwick::game::Function<R(Params...)> fn, Impl* impl) {
    static_assert(std::is_same_v<Impl, R(Params...)>,
                  "the game function's type differs from the plugin's declaration");
    functions_[std::string(fn.name)] = {reinterpret_cast<void*>(impl)};
  }
  // Registers where the game keeps a field: member `stored` of every object that is an `Object`.
  // The stored type must be the type the plugin declares the field with.
  template <class T, class Object, class Stored>
  void Add(tarnwick::game::Field<T> field, Stored Object::*stored) {
    static_assert(std::is_same_v<T, Stored>,
                  "the game stores this field as another type than the plugin declares");
    fields_[std::string(field.name)] = {[stored](UObject* object) -> void* {
      Object* holder = As<Object>(object);
      return holder ? &(holder->*stored) : nullptr;
    }};
  }
  // Registers a bit field: bit `position` of the 32-bit flag word `word` of every `Object`.
  template <class Object, class Word>
  void Add(tarnwick::game::Bit bit, Word Object::*word, std::uint32_t position) {
    static_assert(std::is_same_v<Word, std::uint32_t>,
                  "the game's bit-field rule reads a 32-bit word");
    bits_[std::string(bit.name)] = {[word, position](UObject* object) -> BitField {
      Object* holder = As<Object>(object);
      if (!holder) return {};
      return {reinterpret_cast<std::uintptr_t>(&(holder->*word)), position, 1};
    }};
  }

  void* Function(std::string_view name);
  std::uint64_t Field(const void* object, std::string_view name);
  BitField Bit(const void* object, std::string_view name);

  // The original of a function, for the hook manager; null when unknown.
  void* Original(std::string_view name) const;

  // From now on every use of `name` (a call of the function, a read of the field or bit) throws
  // std::runtime_error, until cleared.
  void SetFault(const std::string& name, bool on);
  // After `skip` more uses of `name` succeed, the `uses` that follow throw as with SetFault;
  // later ones succeed again. Picks one call out of many of the same member, e.g. one creature's
  // check among those due in a tick.
  void FailNext(const std::string& name, int uses, int skip = 0);
  // Throws when a fault is set on `name`. Game functions call it on entry.
  void FaultPoint(std::string_view name) const;
  void ClearFaults();

  // Loud problems seen since the last ClearMisuse.
  std::vector<std::string> Misuse() const;
  void ClearMisuse();

  // Records `what` as misuse and reports it on standard error.
  void Note(std::string what) const;
  // Notes `what` and throws std::logic_error.
  [[noreturn]] void Fail(std::string what) const;

  // Lookups served (all kinds), for measurements.
  std::uint64_t lookups() const { return lookups_; }
  // Lookups served so far of each known name that was looked up at least once: what a test
  // compares before and after a call to see which members it looked up, and how often.
  std::map<std::string, std::uint64_t> LookupsByName() const;

 private:
  UObject* LiveObject(const void* object, std::string_view name) const;

  // The address of a field inside an object, or null when the object's class lacks it.
  using FieldAccessor = std::function<void*(UObject*)>;
  // Where a bit lives inside an object, or offset 0 when the object's class lacks it.
  using BitAccessor = std::function<BitField(UObject*)>;

  // Each entry counts its own lookups: one increment where the lookup has already found it.
  template <class Value>
  struct Entry {
    Value value;
    std::uint64_t lookups = 0;
  };
  template <class Value>
  using Table = std::unordered_map<std::string, Entry<Value>, NameHash, std::equal_to<>>;
  Table<void*> functions_;
  Table<FieldAccessor> fields_;
  Table<BitAccessor> bits_;
  std::set<std::string, std::less<>> faults_;
  struct Countdown {
    int skip;
    int uses;
  };
  mutable std::map<std::string, Countdown, std::less<>> fail_next_;
  mutable std::mutex misuse_lock_;
  mutable std::vector<std::string> misuse_;  // GUARDED_BY(misuse_lock_)
  std::uint64_t lookups_ = 0;
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_MEMBERS_H_
