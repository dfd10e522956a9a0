#include "src/culling/blueprint_path.h"

namespace tarnwick {

std::u16string BlueprintPathText(std::u16string_view class_path) {
  constexpr std::u16string_view kOpen = u"Blueprint'";
  const std::size_t kept = class_path.size() >= 2 ? class_path.size() - 2 : 0;
  std::u16string text;
  text.reserve(kOpen.size() + kept + 1);
  text += kOpen;
  text += class_path.substr(0, kept);
  text += u'\'';
  return text;
}

}  // namespace tarnwick
