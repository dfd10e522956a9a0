// The check in a browser page: what the page's script asks of the compiled check. Each answer is
// the very text that `tarnwick-sim check` (with `json`, `check --json`) or `classes --json`
// prints, through the same filter of controls and bidirectional overrides, so that the page and
// the program never differ. A text answer holds what the program writes on standard output and
// then on standard error.
#ifndef TARNWICK_SIM_WEB_CHECK_PAGE_H_
#define TARNWICK_SIM_WEB_CHECK_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::web {

// `check NAME` for a file named `name` that holds `bytes`, as if it lay in the current folder:
// the file is written to the page's file system (in memory) for the check and removed after.
std::string CheckDroppedFile(std::string_view name, std::string_view bytes, bool json);

// What `check NAME` answers for a file of `size` bytes that is over the limit of a config file;
// empty when the file is within it, to be read and checked.
std::string RefuseDroppedFile(std::string_view name, std::uint64_t size, bool json);

// `check -` with `text` on standard input.
std::string CheckPastedText(std::string_view text, bool json);

// `classes --json WORDS`, the words being `words` cut at blanks.
std::string FindClasses(std::string_view words);

}  // namespace sim::web

#endif  // TARNWICK_SIM_WEB_CHECK_PAGE_H_
