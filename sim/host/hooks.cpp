/*
 * Keeps, for each hooked game function, a chain of detours above the game's call slot, with the
 * newest detour at the back of the vector. InstallHook points the slot at the new detour and gives
 * the caller the slot's previous target through its trampoline. RemoveHook splices a link out, and
 * Clear puts every slot back to the game's original. Each install and remove is written to the
 * host journal first, and each refusal is recorded in refusals_.
 */
#include "sim/host/hooks.h"

#include <algorithm>

#include "sim/game/game.h"
#include "sim/host/host.h"

namespace sim {

bool Hooks::InstallHook(const std::string& function_name, void* detour, void** original) {
  Host::Get().Journal("InstallHook " + function_name);
  HookSlot* slot = Game::Get().Slot(function_name);
  if (!slot || !detour || !original) {
    refusals_.push_back("InstallHook " + function_name + ": refused");
    Host::Get().Note("InstallHook: cannot hook " + function_name);
    return false;
  }
  *original = slot->current;
  // Install A then B on F: slot->current is B, *B.trampoline is A, and *A.trampoline is the game's
  // function.
  chains_[function_name].push_back({detour, original});
  slot->current = detour;
  return true;
}

bool Hooks::RemoveHook(const std::string& function_name, void* detour) {
  Host::Get().Journal("RemoveHook " + function_name);
  HookSlot* slot = Game::Get().Slot(function_name);
  const auto chain = chains_.find(function_name);
  if (!slot || chain == chains_.end()) {
    refusals_.push_back("RemoveHook " + function_name + ": not hooked");
    return false;
  }
  auto& links = chain->second;
  // When the same detour was installed twice, the oldest matching link is the one removed.
  const auto it = std::find_if(links.begin(), links.end(),
                               [detour](const Link& link) { return link.detour == detour; });
  if (it == links.end()) {
    refusals_.push_back("RemoveHook " + function_name + ": detour not installed");
    return false;
  }
  // Whoever called this detour now calls what the detour's trampoline called.
  if (std::next(it) != links.end()) {
    *std::next(it)->trampoline = *it->trampoline;
  } else {
    // Removing the newest link points the slot at what that link called: removing B above leaves
    // slot->current at A.
    slot->current = *it->trampoline;
  }
  links.erase(it);
  // Dropping an emptied chain keeps empty() true exactly when no detour is installed.
  if (links.empty()) chains_.erase(chain);
  return true;
}

std::vector<void*> Hooks::Detours(const std::string& function_name) const {
  std::vector<void*> detours;
  const auto chain = chains_.find(function_name);
  if (chain != chains_.end()) {
    for (const Link& link : chain->second) detours.push_back(link.detour);
  }
  return detours;
}

bool Hooks::empty() const { return chains_.empty(); }

void Hooks::Clear() {
  for (const auto& [name, links] : chains_) {
    // Goes straight to the game's original whatever the chain held; names the game no longer knows
    // are skipped.
    if (HookSlot* slot = Game::Get().Slot(name)) slot->current = slot->original;
  }
  chains_.clear();
  refusals_.clear();
}

}  // namespace sim
