// How a report names a creature class for people. A class path is exact but long; its last word
// is short but not unique: two classes can share an asset's name ("Dodo" in two mods) or a last
// folder. The report names each class once, here, and keeps the names unique within it.
#ifndef TARNWICK_SIM_REPORT_CLASS_LABEL_H_
#define TARNWICK_SIM_REPORT_CLASS_LABEL_H_

#include <optional>
#include <string>
#include <vector>

namespace sim::report {

// The name of a class for people, before it is told apart from the others of a report: the name
// the game shows for it, from the catalog of the game's creatures ("/Game/PrimalEarth/Dinos/Rex/
// BionicRex_Character_BP.BionicRex_Character_BP_C" -> "Tek Rex"); for a class the catalog does
// not know (a mod's), the asset's name without "_Character_BP" ("/Game/Mods/Wilds/Dodo/
// Dodo_Character_BP.Dodo_Character_BP_C" -> "Dodo"), the whole path when that leaves nothing;
// "(no class)" for none. This is the one place a class gets its name.
std::string ClassName(const std::optional<std::string>& class_path);

// The label of each of `class_paths` (distinct paths, in any order), at the same place: its
// ClassName, and where classes share one, what tells them apart: the fewest last folders of the
// path that no other of them ends in ("Dodo (Mods/Wilds/Dodo)"), else the asset ("Dodo
// (Dodo_Character_BP_Aberrant)"), else the whole path. No two labels are alike.
std::vector<std::string> ClassLabels(const std::vector<std::optional<std::string>>& class_paths);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_CLASS_LABEL_H_
