// The text of a creature's blueprint path, without the game: the form that IgnoreDinos entries
// are compared with. BuildBlueprintPath makes it from the class path the game gives; the
// simulator's reports and config check make it from class paths they know.
#ifndef TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
#define TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_

#include <string>
#include <string_view>

namespace tarnwick {

// "Blueprint'" + the class path without its last two code units + "'". A class path shorter than
// two units leaves nothing between the quotes.
std::u16string BlueprintPathText(std::u16string_view class_path);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CULLING_BLUEPRINT_PATH_H_
