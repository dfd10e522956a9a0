#include "sim/report/class_label.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>

#include "sim/catalog/catalog.h"

namespace sim::report {

namespace {

// The parts of a class path a label can be told apart by.
struct PathParts {
  std::vector<std::string_view> folders_last_first;  // "/Game/A/B/X.X_C": B, A, Game
  std::string_view folders;                          // "Game/A/B"
  std::string_view asset;                            // "X"
};

PathParts PartsOf(std::string_view path) {
  PathParts parts;
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  parts.asset = file.substr(0, file.find('.'));
  if (slash == std::string_view::npos) return parts;
  parts.folders = path.substr(0, slash);
  while (!parts.folders.empty() && parts.folders.front() == '/') parts.folders.remove_prefix(1);
  for (std::string_view rest = parts.folders; !rest.empty();) {
    const std::size_t cut = rest.rfind('/');
    parts.folders_last_first.push_back(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
  }
  return parts;
}

// How many last folders two paths share.
std::size_t SharedLastFolders(const PathParts& a, const PathParts& b) {
  const auto& x = a.folders_last_first;
  const auto& y = b.folders_last_first;
  const auto end = std::min(x.size(), y.size());
  std::size_t n = 0;
  while (n < end && x[n] == y[n]) ++n;
  return n;
}

// The last `count` folders, "Dinos/Dodo".
std::string_view LastFolders(const PathParts& parts, std::size_t count) {
  if (count >= parts.folders_last_first.size()) return parts.folders;
  const std::string_view first = parts.folders_last_first[count - 1];
  return parts.folders.substr(static_cast<std::size_t>(first.data() - parts.folders.data()));
}

// What tells apart classes of one name: for each, the text in the brackets of its label.
std::vector<std::string> Distinctions(const std::vector<std::string_view>& paths) {
  std::vector<PathParts> parts;
  for (std::string_view path : paths) parts.push_back(PartsOf(path));
  // Sorted by their folders read from the last, a class shares the most last folders with a
  // neighbour: one more than that tells it apart from all.
  std::vector<std::size_t> order(paths.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&parts](std::size_t a, std::size_t b) {
    return parts[a].folders_last_first < parts[b].folders_last_first;
  });
  std::vector<std::size_t> shared(paths.size(), 0);
  std::vector<bool> same_folders(paths.size(), false);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::size_t a = order[i - 1];
    const std::size_t b = order[i];
    const std::size_t n = SharedLastFolders(parts[a], parts[b]);
    shared[a] = std::max(shared[a], n);
    shared[b] = std::max(shared[b], n);
    if (parts[a].folders_last_first == parts[b].folders_last_first) {
      same_folders[a] = same_folders[b] = true;
    }
  }
  // Classes in the same folders are told apart by their assets, if those differ.
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> assets;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (same_folders[i]) ++assets[{parts[i].folders, parts[i].asset}];
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!same_folders[i] && !parts[i].folders.empty()) {
      out.emplace_back(LastFolders(parts[i], shared[i] + 1));
    } else if (assets[{parts[i].folders, parts[i].asset}] == 1 && !parts[i].asset.empty()) {
      out.emplace_back(parts[i].asset);
    } else {
      out.emplace_back(paths[i]);
    }
  }
  return out;
}

}  // namespace

std::string ClassName(const std::optional<std::string>& class_path) {
  if (!class_path) return "(no class)";
  if (const catalog::Creature* creature = catalog::Catalog::Game().ByPath(*class_path)) {
    return creature->name;
  }
  std::string name = *class_path;
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
  if (const auto suffix = name.find("_Character_BP"); suffix != std::string::npos && suffix > 0) {
    name = name.substr(0, suffix);
  }
  return name.empty() ? *class_path : name;
}

std::vector<std::string> ClassLabels(const std::vector<std::optional<std::string>>& class_paths) {
  std::vector<std::string> labels;
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;
  for (std::size_t i = 0; i < class_paths.size(); ++i) {
    labels.push_back(ClassName(class_paths[i]));
    by_name[labels.back()].push_back(i);
  }
  for (const auto& [name, members] : by_name) {
    if (members.size() < 2) continue;
    std::vector<std::string_view> paths;
    // Only one of a name can be without a class: the paths are distinct.
    for (std::size_t i : members) paths.emplace_back(class_paths[i] ? *class_paths[i] : name);
    const std::vector<std::string> distinctions = Distinctions(paths);
    for (std::size_t k = 0; k < members.size(); ++k) {
      labels[members[k]] = name + " (" + distinctions[k] + ")";
    }
  }
  // A name can be written like another's label ("Dodo (Wilds)" as an asset's name): such a
  // label is numbered, so that none is given twice.
  std::set<std::string> given;
  for (std::string& label : labels) {
    if (given.insert(label).second) continue;
    for (int n = 2;; ++n) {
      std::string numbered = label + " #" + std::to_string(n);
      if (given.insert(numbered).second) {
        label = std::move(numbered);
        break;
      }
    }
  }
  return labels;
}

}  // namespace sim::report
