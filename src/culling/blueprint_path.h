// The text of a creature's blueprint path, without the game: the form that IgnoreDinos entries
// are compared with. BuildBlueprintPath makes it from the class path the game gives; the
// simulator's reports and config check make it from class paths they know.
#ifndef TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
#define TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// The text's three pieces: kBlueprintOpen, the kept part of the class path, kBlueprintClose.
inline constexpr std::u16string_view kBlueprintOpen = u"Blueprint'";
inline constexpr std::u16string_view kBlueprintClose = u"'";

// The part of the class path the text keeps: all but its last two code units (nothing of a class
// path shorter than two units).
constexpr std::u16string_view KeptClassPath(std::u16string_view class_path) {
  return class_path.substr(0, class_path.size() >= 2 ? class_path.size() - 2 : 0);
}

// "Blueprint'" + the class path without its last two code units + "'". A class path shorter than
// two units leaves nothing between the quotes.
std::u16string BlueprintPathText(std::u16string_view class_path);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
