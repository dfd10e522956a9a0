/*
 * Looks up creatures in the game catalog by the words given and prints the matches, either as text
 * or as one JSON document. The exit status is kFailed when nothing matches and kOk otherwise,
 * whichever format is used. The text form names the catalog's date, and when nothing matches it
 * also gives the catalog's size.
 */
#include "sim/server/classes_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <nlohmann/json.hpp>

#include "sim/catalog/catalog.h"
#include "sim/text/shown_text.h"

namespace sim::server {

namespace {

using catalog::Catalog;
using catalog::Creature;

std::string Joined(const std::vector<std::string>& texts) {
  return fmt::format("{}", fmt::join(texts, ", "));
}

void PrintText(const std::vector<std::string>& words, const std::vector<const Creature*>& found,
               std::ostream& out) {
  const Catalog& game = Catalog::Game();
  // An empty string when no words are given; the words "rex" and "tek" give ` matching "rex,
  // tek"`, shown through ShownText.
  const std::string asked = words.empty() ? "" : " matching \"" + Joined(words) + "\"";
  if (found.empty()) {
    // When nothing matches, the message gives the catalog's date and creature count and points to
    // the run table, for creatures the catalog lacks.
    fmt::print(out,
               "No creature of the catalog{}. The catalog (dated {}) holds {} creatures of the "
               "base game and its official maps; a creature newer than it, or a mod's, is not in "
               "it: see the \"Creatures per class\" table of tarnwick-sim run.\n",
               text::ShownText(asked), game.date(), game.creatures().size());
    return;
  }
  fmt::print(out,
             "{} {} of the catalog (dated {}){}; the line under each is its IgnoreDinos "
             "entry:\n",
             found.size(), found.size() == 1 ? "creature" : "creatures", game.date(),
             text::ShownText(asked));
  for (const Creature* creature : found) {
    // For example, the maps "The Island" and "Ragnarok" of an unconfirmed creature show as "(The
    // Island, Ragnarok; one source only)", with its IgnoreDinos entry quoted on the next line.
    fmt::print(out, "\n{}  ({}{})\n  \"{}\"\n", creature->name, Joined(creature->maps),
               creature->confirmed() ? "" : "; one source only",
               catalog::IgnoreEntryOf(*creature));
  }
}

void PrintJson(const std::vector<const Creature*>& found, std::ostream& out) {
  nlohmann::ordered_json creatures = nlohmann::ordered_json::array();
  for (const Creature* creature : found) {
    // Keeps as separate fields what the text form joins or leaves out: the class path, the
    // sources, and confirmed as a boolean.
    creatures.push_back({{"name", creature->name},
                         {"class_path", creature->class_path},
                         {"ignore_entry", catalog::IgnoreEntryOf(*creature)},
                         {"maps", creature->maps},
                         {"sources", creature->sources},
                         {"confirmed", creature->confirmed()}});
  }
  // With no match, this still prints a document, with an empty creatures array.
  const nlohmann::ordered_json document = {{"catalog_date", Catalog::Game().date()},
                                           {"creatures", creatures}};
  out << document.dump(2) << "\n";
}

}  // namespace

ExitStatus RunClassesCommand(const std::vector<std::string>& words, bool json, std::ostream& out) {
  const std::vector<const Creature*> found = Catalog::Game().Search(words);
  if (json) {
    PrintJson(found, out);
  } else {
    PrintText(words, found, out);
  }
  // The status depends only on whether anything was found, not on the format.
  return found.empty() ? ExitStatus::kFailed : ExitStatus::kOk;
}

}  // namespace sim::server
