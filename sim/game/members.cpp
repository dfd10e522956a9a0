/*
 * Serves the host's lookups of game functions, fields and bit fields by name from three tables.
 * Each lookup is counted in total and under its own name. Misuse is printed to stderr and kept in
 * a list under a lock; Fail notes it and then throws logic_error. FaultPoint throws an injected
 * runtime_error at a named member, either on every use (SetFault) or for a counted number of uses
 * after a skip (FailNext). The free functions at the end route the host's GetAddress and
 * GetBitField to the one game's Members.
 */
#include "sim/game/members.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "sim/game/game.h"

namespace sim {

Members::Members() = default;

// Printed before the lock is taken; the list is appended under misuse_lock_ even though Note is
// const.
void Members::Note(std::string what) const {
  std::fprintf(stderr, "[sim] %s\n", what.c_str());
  std::lock_guard<std::mutex> guard(misuse_lock_);
  misuse_.push_back(std::move(what));
}

void Members::Fail(std::string what) const {
  Note(what);
  throw std::logic_error(what);
}

// Null is checked before the magic is read; Fail throws, so the return is reached only for a live
// object.
UObject* Members::LiveObject(const void* object, std::string_view name) const {
  if (!object) Fail("member " + std::string(name) + " asked of a null object");
  auto* obj = static_cast<UObject*>(const_cast<void*>(object));
  if (obj->magic != kLiveMagic) {
    Fail("member " + std::string(name) + " asked of an object that is not live");
  }
  return obj;
}

// An unknown name still counts in lookups_, is noted rather than thrown, and returns null.
void* Members::Function(std::string_view name) {
  ++lookups_;
  const auto it = functions_.find(name);
  if (it == functions_.end()) {
    Note("unknown game function: " + std::string(name));
    return nullptr;
  }
  ++it->second.lookups;
  return it->second.value;
}

// Order: an unknown name returns 0 with no liveness or fault check; otherwise liveness, then the
// fault point, then the accessor. A null address means the object's kind lacks the field, which is
// misuse.
std::uint64_t Members::Field(const void* object, std::string_view name) {
  ++lookups_;
  const auto it = fields_.find(name);
  if (it == fields_.end()) {
    Note("unknown game field: " + std::string(name));
    return 0;
  }
  ++it->second.lookups;
  UObject* obj = LiveObject(object, name);
  FaultPoint(name);
  void* address = it->second.value(obj);
  if (!address) {
    Fail("field " + std::string(name) + " asked of a " + KindName(obj->kind) + ", which lacks it");
  }
  return reinterpret_cast<std::uintptr_t>(address);
}

BitField Members::Bit(const void* object, std::string_view name) {
  ++lookups_;
  const auto it = bits_.find(name);
  if (it == bits_.end()) {
    Note("unknown game bit field: " + std::string(name));
    return {};
  }
  ++it->second.lookups;
  UObject* obj = LiveObject(object, name);
  FaultPoint(name);
  const BitField bit = it->second.value(obj);
  // An offset of 0 marks a kind that lacks the bit field.
  if (!bit.offset) {
    Fail("bit field " + std::string(name) + " asked of a " + KindName(obj->kind) +
         ", which lacks it");
  }
  return bit;
}

// Unlike Function, this is not counted as a lookup and notes nothing for an unknown name.
void* Members::Original(std::string_view name) const {
  const auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : it->second.value;
}

// Names never looked up are left out; a name found in more than one table gets the sum of its
// counts.
std::map<std::string, std::uint64_t> Members::LookupsByName() const {
  std::map<std::string, std::uint64_t> counts;
  const auto add = [&counts](const auto& table) {
    for (const auto& [name, entry] : table) {
      if (entry.lookups > 0) counts[name] += entry.lookups;
    }
  };
  add(functions_);
  add(fields_);
  add(bits_);
  return counts;
}

void Members::SetFault(const std::string& name, bool on) {
  if (on) {
    faults_.insert(name);
  } else {
    faults_.erase(name);
  }
}

void Members::FailNext(const std::string& name, int uses, int skip) {
  if (uses > 0) {
    // Example: FailNext("X", 2, 1) lets the first use of X pass, throws on the second and third,
    // then removes the entry. A negative skip counts as 0, and uses of 0 or less removes any
    // countdown.
    fail_next_[name] = Countdown{skip > 0 ? skip : 0, uses};
  } else {
    fail_next_.erase(name);
  }
}

void Members::FaultPoint(std::string_view name) const {
  // Permanent faults are checked before countdowns, so a name in both throws without using up its
  // countdown.
  if (!faults_.empty() && faults_.count(name)) {
    throw std::runtime_error("injected fault in " + std::string(name));
  }
  if (!fail_next_.empty()) {
    const auto it = fail_next_.find(name);
    if (it != fail_next_.end()) {
      if (it->second.skip > 0) {
        --it->second.skip;
        return;
      }
      if (--it->second.uses == 0) fail_next_.erase(it);
      throw std::runtime_error("injected fault in " + std::string(name));
    }
  }
}

void Members::ClearFaults() {
  faults_.clear();
  fail_next_.clear();
}

std::vector<std::string> Members::Misuse() const {
  std::lock_guard<std::mutex> guard(misuse_lock_);
  return misuse_;
}

void Members::ClearMisuse() {
  std::lock_guard<std::mutex> guard(misuse_lock_);
  misuse_.clear();
}

}  // namespace sim

// The host's lookup services, served from the simulated game.
void* GetAddress(std::string_view name) { return sim::Game::Get().members().Function(name); }

std::uint64_t GetAddress(const void* object, std::string_view name) {
  return sim::Game::Get().members().Field(object, name);
}

BitField GetBitField(const void* object, std::string_view name) {
  return sim::Game::Get().members().Bit(object, name);
}
