// The entry points the page's script calls (Emscripten exports). Each takes its text as bytes and
// a length, and returns the answer as UTF-8 that stays valid until the next call.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/web/check_page.h"

namespace {

std::string answer;

const char* Answer(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

std::string_view Bytes(const char* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(data, size);
}

}  // namespace

extern "C" {

// `json` is 1 for `check --json`, 0 for the text of `check`.
EMSCRIPTEN_KEEPALIVE const char* tw_check_file(const char* name, std::size_t name_size,
                                               const char* bytes, std::size_t size, int json) {
  return Answer(sim::web::CheckDroppedFile(Bytes(name, name_size), Bytes(bytes, size), json != 0));
}

// `size` is a double, the type of a file's size in the page's script (exact to 2^53 bytes).
EMSCRIPTEN_KEEPALIVE const char* tw_refuse_file(const char* name, std::size_t name_size,
                                                double size, int json) {
  return Answer(sim::web::RefuseDroppedFile(Bytes(name, name_size),
                                            static_cast<std::uint64_t>(size), json != 0));
}

EMSCRIPTEN_KEEPALIVE const char* tw_check_text(const char* text, std::size_t size, int json) {
  return Answer(sim::web::CheckPastedText(Bytes(text, size), json != 0));
}

EMSCRIPTEN_KEEPALIVE const char* tw_classes(const char* words, std::size_t size) {
  return Answer(sim::web::FindClasses(Bytes(words, size)));
}

}  // extern "C"
