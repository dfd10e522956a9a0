// The simulated hook manager. InstallHook points the game's call slot at the detour and fills the
// trampoline with what the slot called before (the game's function or an older detour);
// RemoveHook relinks the chain. A hook on an unknown function, or a removal of a detour that is
// not installed, is refused and recorded.
#ifndef TARNWICK_SIM_HOST_HOOKS_H_
#define TARNWICK_SIM_HOST_HOOKS_H_

#include <map>
#include <string>
#include <vector>

#include "src/host/ark_api.h"
#include "src/host/host_export.h"

namespace sim {

class ARK_API Hooks : public ArkApi::IHooks {
 public:
  bool InstallHook(const std::string& function_name, void* detour, void** original) override;
  bool RemoveHook(const std::string& function_name, void* detour) override;

  // Installed detours of a function, oldest first.
  std::vector<void*> Detours(const std::string& function_name) const;
  bool empty() const;
  const std::vector<std::string>& refusals() const { return refusals_; }

  // Puts every game function back to the game's own. Only for a fresh world between tests.
  void Clear();

 private:
  struct Link {
    void* detour;
    void** trampoline;
  };
  std::map<std::string, std::vector<Link>, std::less<>> chains_;
  std::vector<std::string> refusals_;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_HOOKS_H_
