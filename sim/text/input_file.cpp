/*
 * Reads input files within a size limit and parses JSON within a nesting limit. ReadInputFile
 * opens only regular files, checks the reported size, then reads at most one byte past the limit
 * to notice a file that grew. ParseJsonText and FindNestingFault both drive the library's SAX
 * parse through BoundedSax, which either builds the document or only counts depth, and stops at
 * the first container past the limit. On a refusal, OffsetOfLevel and LineAndColumn turn it into a
 * "line, column" message. ReadConfigInput reads a file and then checks only its depth.
 */
#include "sim/text/input_file.h"

#include <algorithm>
#include <vector>

#include "src/host/regular_file.h"

namespace sim::text {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarnwick::platform::OpenedFile;

// Whole MiB read as MiB, anything else as bytes: 67108864 gives "64 MiB", 67108865 gives "67108865
// bytes".
std::string Sizes(std::uint64_t bytes) {
  const std::uint64_t mib = bytes >> 20;
  return (mib << 20) == bytes ? std::to_string(mib) + " MiB" : std::to_string(bytes) + " bytes";
}

// "line 3, column 5" of the byte at `offset`, counted as the JSON library counts: lines from 1,
// and the column as the number of bytes read on that line.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // An offset past the end reports the position of the end.
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? offset : offset - line_start - 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the bracket that opens level `max_depth + 1` of `text`, which the parser has
// already found to be valid JSON up to that bracket; so strings are all there is to skip.
std::size_t OffsetOfLevel(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // The escaped character is skipped, so \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With max_depth 1 and "[[", the first bracket makes depth 1 and the second makes 2, so 1 is
      // returned.
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// Builds the document the way the JSON library's own parser does (a later duplicate key wins),
// or with `root` null only follows the nesting, and stops at the first value nested deeper than
// `max_depth`. The library's parse loop is iterative; this keeps the depth bounded for whatever
// walks the document afterwards.
class BoundedSax : public nlohmann::json_sax<json> {
 public:
  // A null root only counts depth; nothing is built.
  BoundedSax(json* root, std::size_t max_depth) : root_(root), max_depth_(max_depth) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t& value) override { return Put(json::binary(value)); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& key) override {
    // operator[] returns the existing member for a repeated key, so the later value overwrites it
    // through slot_.
    if (root_) slot_ = &(*open_.back())[key];
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    error_position_ = position;
    error_token_ = token;
    error_id_ = error.id;
    error_text_ = error.what();
    // Returning false stops the parse and makes sax_parse return false.
    return false;
  }

  bool too_deep() const { return too_deep_; }
  std::size_t error_position() const { return error_position_; }
  const std::string& error_token() const { return error_token_; }
  int error_id() const { return error_id_; }
  const std::string& error_text() const { return error_text_; }

 private:
  // An element pointer into an array sits in open_ only while that element is being filled; it is
  // popped before the next push_back could reallocate the array.
  json* Place(json&& value) {
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool Put(json&& value) {
    if (root_) Place(std::move(value));
    return true;
  }
  bool Open(json&& empty) {
    // The check comes before the increment: with max_depth 100, the 101st nested container is
    // refused.
    if (depth_ == max_depth_) {
      too_deep_ = true;
      return false;
    }
    ++depth_;
    // The empty container just placed becomes the innermost one being filled.
    if (root_) open_.push_back(Place(std::move(empty)));
    return true;
  }
  bool Close() {
    --depth_;
    if (root_) open_.pop_back();
    return true;
  }

  json* root_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  std::vector<json*> open_;  // the objects and arrays being filled, innermost last
  json* slot_ = nullptr;     // the member the next value of an object goes to
  bool too_deep_ = false;
  std::size_t error_position_ = 0;
  std::string error_token_;
  int error_id_ = 0;
  std::string error_text_;
};

std::string TooDeep(std::string_view text, std::size_t max_depth) {
  return "nested deeper than " + std::to_string(max_depth) + " levels (" +
         LineAndColumn(text, OffsetOfLevel(text, max_depth) + 1) + ")";
}

// Compared against the exception id the parser passes to parse_error.
constexpr int kNumberOverflow = 406;

std::string CannotRead(const fs::path& path, std::string_view what) {
  return "cannot read the " + std::string(what) + " " + path.string() + ": ";
}

InputError TooLarge(const fs::path& path, std::string_view what, const std::string& size,
                    std::uint64_t max_bytes) {
  return InputError(CannotRead(path, what) + "it is " + size + ", more than the " +
                    Sizes(max_bytes) + " tarnwick-sim reads from a " + std::string(what));
}

}  // namespace

std::string NestingLimit() {
  return "tarnwick-sim reads JSON nested at most " + std::to_string(kMaxInputDepth) +
         " levels deep";
}

void RequireInputSize(const fs::path& path, std::string_view what, std::uint64_t size,
                      std::uint64_t max_bytes) {
  // A size of exactly max_bytes is accepted.
  if (size > max_bytes) throw TooLarge(path, what, Sizes(size), max_bytes);
}

std::string ReadInputFile(const fs::path& path, std::string_view what, std::uint64_t max_bytes) {
  const std::string cannot = CannotRead(path, what);
  OpenedFile file =
      tarnwick::platform::OpenRegularFile(path, tarnwick::platform::FileMode::kBinary);
  switch (file.outcome) {
    case OpenedFile::Outcome::kOpened:
      break;
    case OpenedFile::Outcome::kMissing:
      throw InputError(cannot + "no such file");
    case OpenedFile::Outcome::kNotRegular:
      throw InputError(cannot + "it is " + file.kind + "; tarnwick-sim reads only regular files");
    case OpenedFile::Outcome::kFailed:
      throw InputError(cannot + "it cannot be opened" +
                       (file.error ? " (" + file.error.message() + ")" : std::string()));
  }
  // The size is checked before reserve, so reserve never exceeds the limit.
  RequireInputSize(path, what, file.size, max_bytes);
  std::string text;
  text.reserve(static_cast<std::size_t>(file.size));
  std::vector<char> buffer(64 * 1024);
  // One byte past the limit tells a file that grew while it was read.
  while (text.size() <= max_bytes && *file.stream) {
    // With max_bytes 10 and 10 bytes read, room is 1; one more byte makes 11 and ends the loop.
    // End of file ends it too, since a short read fails the stream.
    const std::uint64_t room = max_bytes - text.size() + 1;
    file.stream->read(buffer.data(),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), room)));
    // gcount is the number of bytes a short last read actually gave.
    text.append(buffer.data(), static_cast<std::size_t>(file.stream->gcount()));
  }
  // bad() marks a read error, unlike the failbit a short read at end of file sets.
  if (file.stream->bad()) throw InputError(cannot + "reading it failed");
  // The reported size was within the limit, so the file grew while it was read.
  if (text.size() > max_bytes) throw TooLarge(path, what, "over " + Sizes(max_bytes), max_bytes);
  return text;
}

json ParseJsonText(std::string_view text, std::size_t max_depth) {
  json document;
  BoundedSax sax(&document, max_depth);
  if (json::sax_parse(text.begin(), text.end(), &sax)) return document;
  // A refused container stops the parse without any parse_error call, so too_deep is tested first.
  if (sax.too_deep()) throw JsonTextError(TooDeep(text, max_depth), true);
  if (sax.error_id() == kNumberOverflow) {
    throw JsonTextError("the number " + sax.error_token() + " is out of range (" +
                            LineAndColumn(text, sax.error_position()) +
                            "): a number must fit a 64-bit floating-point value",
                        false);
  }
  throw JsonTextError("not valid JSON: " + sax.error_text(), false);
}

std::optional<std::string> FindNestingFault(std::string_view text, std::size_t max_depth) {
  BoundedSax sax(nullptr, max_depth);
  // Non-strict, so text after the first value is no fault here; with no root, nothing is built.
  json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                  /*strict=*/false);
  // A syntax fault reached before any too-deep container leaves too_deep false.
  if (!sax.too_deep()) return std::nullopt;
  return TooDeep(text, max_depth);
}

std::string ReadConfigInput(const fs::path& path) {
  std::string text = ReadInputFile(path, "config file");
  // Only depth is judged; text that is not JSON passes through.
  if (const auto fault = FindNestingFault(text)) {
    throw InputError("cannot read the config file " + path.string() + ": it is " + *fault + "; " +
                     NestingLimit());
  }
  return text;
}

}  // namespace sim::text
