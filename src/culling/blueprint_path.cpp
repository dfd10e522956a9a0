/*
 * Joins the three blueprint-path pieces into a std::u16string, with no use of the game's
 * allocator.
 */
#include "src/culling/blueprint_path.h"

namespace tarnwick {

std::u16string BlueprintPathText(std::u16string_view class_path) {
  std::u16string text(kBlueprintOpen);
  text += KeptClassPath(class_path);
  text += kBlueprintClose;
  return text;
}

}  // namespace tarnwick
