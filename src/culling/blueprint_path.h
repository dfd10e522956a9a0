// The text of a creature's blueprint path, without the game: the form that IgnoreDinos entries
// are compared with. BuildBlueprintPath makes it from the class path the game gives; the
// simulator's reports and config check make it from class paths they know.
#ifndef TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
#define TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// "Blueprint'" + the class path without its last two code units + "'". A class path shorter than
// two units leaves nothing between the quotes.
std::u16string BlueprintPathText(std::u16string_view class_path);

// The number of code units of that text.
std::size_t BlueprintPathSize(std::u16string_view class_path);
// Writes that text at `out`, which has room for BlueprintPathSize(class_path) units, and returns
// it as a view of `out`.
std::u16string_view WriteBlueprintPath(std::u16string_view class_path, char16_t* out);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
