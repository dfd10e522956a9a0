// The text of data/creatures.tsv and data/creature_sources.tsv, compiled in by the build once
// scripts/check_catalog.py has passed them (scripts/embed_catalog.py writes the definitions).
#ifndef TARNWICK_SIM_CATALOG_CATALOG_TEXT_H_
#define TARNWICK_SIM_CATALOG_CATALOG_TEXT_H_

#include <string_view>

namespace sim::catalog {

std::string_view CatalogText();
std::string_view SourcesText();

}  // namespace sim::catalog

#endif  // TARNWICK_SIM_CATALOG_CATALOG_TEXT_H_
