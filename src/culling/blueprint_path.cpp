#include "src/culling/blueprint_path.h"

namespace tarnwick {

namespace {

constexpr std::u16string_view kOpen = u"Blueprint'";

std::size_t KeptUnits(std::u16string_view class_path) {
  return class_path.size() >= 2 ? class_path.size() - 2 : 0;
}

}  // namespace

std::size_t BlueprintPathSize(std::u16string_view class_path) {
  return kOpen.size() + KeptUnits(class_path) + 1;
}

std::u16string_view WriteBlueprintPath(std::u16string_view class_path, char16_t* out) {
  char16_t* end = out + kOpen.copy(out, kOpen.size());
  end += class_path.copy(end, KeptUnits(class_path));
  *end++ = u'\'';
  return {out, static_cast<std::size_t>(end - out)};
}

std::u16string BlueprintPathText(std::u16string_view class_path) {
  std::u16string text(BlueprintPathSize(class_path), u'\0');
  WriteBlueprintPath(class_path, text.data());
  return text;
}

}  // namespace tarnwick
