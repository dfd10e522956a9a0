#include "sim/check/config_text_lint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace sim::check {

namespace {

using nlohmann::json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Keys given twice are listed up to this many; the rest are counted.
constexpr std::size_t kShownKeys = 10;
// Values and stray text are shown up to this many bytes.
constexpr std::size_t kShownBytes = 48;
// A path offered to copy is shown whole up to this many bytes.
constexpr std::size_t kShownPathBytes = 400;

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A piece of the file for a message: on one line, control characters as <U+XXXX> (as the plugin's
// log shows them), cut after `limit` bytes with "…".
std::string Shown(std::string_view text, std::size_t limit = kShownBytes) {
  std::string shown;
  std::size_t taken = 0;
  for (; taken < text.size() && shown.size() < limit; ++taken) {
    const auto c = static_cast<unsigned char>(text[taken]);
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!shown.empty() && shown.back() != ' ') shown += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += std::string("<U+00") + kHex[c >> 4] + kHex[c & 15] + ">";
    } else {
      shown += static_cast<char>(c);
    }
  }
  // Never end inside a UTF-8 sequence.
  while (taken < text.size() && (static_cast<unsigned char>(text[taken]) & 0xC0) == 0x80) {
    shown += text[taken++];
  }
  if (taken < text.size()) shown += "…";
  return shown;
}

// An input iterator over the text that counts how many bytes the JSON reader has taken, so that
// each SAX event can be placed in the text.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  std::size_t* taken_;
};

// One key of an object: where its text ends (just after its closing quote) and where its value
// ends.
struct KeyUse {
  std::size_t key_end = 0;
  std::size_t value_end = 0;
};

struct RepeatedKey {
  std::string path;  // "DroppedEggs.MaxDroppedEggsNearby"
  std::vector<KeyUse> uses;
};

// Follows the reader through the text: the open objects and arrays on a stack of its own, the
// keys of each open object, the end of the first value, and the reader's error.
class TextFollower : public nlohmann::json_sax<json> {
 public:
  explicit TextFollower(const std::size_t* taken) : taken_(taken) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    Frame& frame = stack_.back();
    frame.key = key;
    frame.uses[key].push_back({*taken_, 0});
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    error_at_ = position;
    error_id_ = error.id;
    error_what_ = error.what();
    return false;
  }

  std::size_t value_end() const { return value_end_; }
  std::size_t values() const { return values_; }
  std::size_t error_at() const { return error_at_; }
  int error_id() const { return error_id_; }
  const std::string& error_what() const { return error_what_; }
  std::vector<RepeatedKey>& repeated() { return repeated_; }

 private:
  struct Frame {
    bool object = false;
    std::string label;  // how the parent names it: "DroppedEggs", "[2]"; empty for the top
    std::size_t items = 0;
    std::string key;  // objects: the key whose value comes next
    std::unordered_map<std::string, std::vector<KeyUse>> uses;
  };

  std::string ChildLabel() {
    if (stack_.empty()) return "";
    Frame& parent = stack_.back();
    return parent.object ? parent.key : "[" + std::to_string(parent.items) + "]";
  }

  // The key's path from the top, e.g. "DroppedEggs.MaxDroppedEggsNearby"; deep in a file only
  // its first and last steps.
  std::string PathTo(const std::string& key) const {
    constexpr std::size_t kEnds = 4;
    std::string path;
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      if (i == kEnds && stack_.size() > 2 * kEnds) {
        path += ".…";
        i = stack_.size() - kEnds;
      }
      const std::string& label = stack_[i].label;
      if (label.empty()) continue;
      path += (label.front() == '[' || path.empty() ? "" : ".") + label;
    }
    return path + (path.empty() ? "" : ".") + key;
  }

  // A value is complete: in its parent, or as the whole document.
  void Ended(std::size_t end) {
    if (stack_.empty()) {
      value_end_ = end;
      return;
    }
    Frame& parent = stack_.back();
    if (parent.object) parent.uses[parent.key].back().value_end = end;
    ++parent.items;
  }

  bool Value() {
    ++values_;
    Ended(*taken_);
    return true;
  }
  bool Open(bool object) {
    ++values_;
    Frame frame;
    frame.object = object;
    frame.label = ChildLabel();
    stack_.push_back(std::move(frame));
    return true;
  }
  bool Close() {
    Frame& frame = stack_.back();
    for (auto& [key, uses] : frame.uses) {
      if (uses.size() > 1) repeated_.push_back({PathTo(key), std::move(uses)});
    }
    stack_.pop_back();
    Ended(*taken_);
    return true;
  }

  const std::size_t* taken_;
  std::vector<Frame> stack_;
  std::size_t value_end_ = 0;
  std::size_t values_ = 0;
  std::size_t error_at_ = 0;
  int error_id_ = 0;
  std::string error_what_;
  std::vector<RepeatedKey> repeated_;
};

// ---- places in the text ------------------------------------------------------------------------

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsJsonBlank(text[at])) ++at;
  return at;
}

// The value's text after a key: past the blanks, the colon and more blanks; a number stops at its
// last digit (the reader looks one byte past it).
std::string_view ValueText(std::string_view text, const KeyUse& use) {
  std::size_t start = SkipBlanks(text, use.key_end);
  if (start < text.size() && text[start] == ':') start = SkipBlanks(text, start + 1);
  std::size_t end = std::max(start, std::min(use.value_end, text.size()));
  if (start < end && (IsNumberByte(text[start]))) {
    end = start;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
  }
  return text.substr(start, end - start);
}

// The opening quote of the key whose closing quote is at `key_end - 1`.
std::size_t KeyStart(std::string_view text, std::size_t key_end) {
  std::size_t at = key_end >= 2 ? key_end - 2 : 0;
  while (at > 0) {
    if (text[at] == '"') {
      std::size_t backslashes = 0;
      while (at > backslashes && text[at - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
    }
    --at;
  }
  return at;
}

std::string RepeatedKeyWarning(std::string_view text, const RepeatedKey& key) {
  const std::vector<KeyUse>& uses = key.uses;
  // Lines alone, unless two uses share one.
  const bool one_line =
      PlaceOf(text, uses.front().key_end).line == PlaceOf(text, uses[1].key_end).line;
  const auto use = [&text, one_line](const KeyUse& u) {
    const TextPlace at = PlaceOf(text, KeyStart(text, u.key_end));
    return Shown(ValueText(text, u)) + " (" +
           (one_line ? PlaceText(at) : "line " + std::to_string(at.line)) + ")";
  };
  std::string values;
  if (uses.size() <= 3) {
    std::vector<std::string> shown;
    for (const KeyUse& u : uses) shown.push_back(use(u));
    values = fmt::format("{}", fmt::join(shown, ", "));
  } else {
    values = use(uses.front()) + ", … , " + use(uses.back());
  }
  return "key \"" + Shown(key.path) + "\" is given " + std::to_string(uses.size()) +
         " times: " + values + "; the JSON reader keeps only the last, so the plugin reads " +
         Shown(ValueText(text, uses.back())) + " and never sees the others: keep one";
}

std::string TrailingTextWarning(std::string_view text, std::size_t value_end, std::size_t rest) {
  const TextPlace ended = PlaceOf(text, value_end == 0 ? 0 : value_end - 1);
  const std::string where = "the config ends at " + PlaceText(ended) + " and more text starts at " +
                            PlaceText(PlaceOf(text, rest));
  std::string_view more = text.substr(rest);
  while (IsJsonBlank(more.back())) more.remove_suffix(1);
  if (more.front() == '{') {
    return "a second object after the first (" + where +
           "): the plugin reads only the first and never this one (two objects pasted one after "
           "the other?); merge their keys into one object";
  }
  return "text after the end of the config (" + where + "): " + Shown(more) +
         " is never read by the plugin; delete it, or move what it was meant to set into the "
         "object";
}

// ---- hints for a text the reader refuses -------------------------------------------------------

std::optional<SyntaxHint> EncodingHint(std::string_view text) {
  const auto starts = [&text](std::string_view bytes) {
    return text.substr(0, bytes.size()) == bytes;
  };
  const auto nul = [&text](std::size_t at) { return at < text.size() && text[at] == '\0'; };
  const char* encoding = nullptr;
  if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4)) ||
      (text.size() >= 4 && !nul(0) && nul(1) && nul(2) && nul(3)) ||
      (text.size() >= 4 && nul(0) && nul(1) && nul(2) && !nul(3))) {
    encoding = "UTF-32";
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF") || (text.size() >= 2 && (nul(0) != nul(1)))) {
    encoding = "UTF-16 (what Notepad calls \"Unicode\")";
  }
  if (!encoding) return std::nullopt;
  return SyntaxHint{{1, 1},
                    std::string("the file is saved as ") + encoding +
                        ", not UTF-8: open it in Notepad (or another editor) and save it "
                        "again with the encoding UTF-8"};
}

// The byte where the token the reader stopped at begins; `last` is its last byte.
std::size_t TokenStart(std::string_view text, std::size_t last) {
  const char c = text[last];
  std::size_t start = last;
  if (c == '"') {
    start = KeyStart(text, last + 1);
  } else if (IsWordByte(c) || IsNumberByte(c)) {
    while (start > 0 && (IsWordByte(text[start - 1]) || IsNumberByte(text[start - 1]))) --start;
  }
  return start;
}

// The last byte before `at` that is not a blank; npos when there is none.
std::size_t PreviousByte(std::string_view text, std::size_t at) {
  while (at > 0) {
    if (!IsJsonBlank(text[--at])) return at;
  }
  return std::string_view::npos;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::optional<SyntaxHint> HintAt(std::string_view text, std::size_t at, std::string what) {
  return SyntaxHint{PlaceOf(text, at), std::move(what)};
}

// A word where the reader wanted a value or a key: "True", an unquoted key, a bare path.
std::optional<SyntaxHint> WordHint(std::string_view text, std::size_t start, bool key) {
  std::size_t end = start;
  while (end < text.size() && IsWordByte(text[end])) ++end;
  const std::string word(text.substr(start, end - start));
  std::string lower = word;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (key) {
    return HintAt(
        text, start,
        "a key without double quotes (" + Shown(word) + "): write it as \"" + Shown(word) + "\"");
  }
  if (lower == "true" || lower == "false" || lower == "null") {
    return HintAt(text, start, Shown(word) + " must be written in lower case: " + lower);
  }
  return HintAt(text, start,
                "text without double quotes (" + Shown(word) +
                    "...): a text value takes double quotes, \"...\"; a number takes none");
}

// The reader's faults inside a text in double quotes, and bytes that are not UTF-8; none when
// `what` names none of them. `last` is the last byte the reader read.
std::optional<SyntaxHint> StringFaultHint(std::string_view text, std::size_t last,
                                          const std::string& what) {
  if (Has(what, "invalid string: control character U+000A") ||
      Has(what, "invalid string: control character U+000D")) {
    return HintAt(text, KeyStart(text, last),
                  "a text in double quotes runs past the end of its line: its closing \" is "
                  "missing");
  }
  if (Has(what, "invalid string: control character")) {
    return HintAt(text, last,
                  "a tab or another control character inside double quotes: delete it, or write "
                  "a tab as \\t");
  }
  if (Has(what, "invalid string: forbidden character after backslash") ||
      Has(what, "invalid string: '\\u' must be followed")) {
    std::size_t slash = last;
    while (slash > 0 && text[slash] != '\\') --slash;
    return HintAt(text, slash,
                  "a \\ inside double quotes starts an escape: write \\\\ for a backslash (paths "
                  "of the game use /)");
  }
  if (Has(what, "ill-formed UTF-8")) {
    std::size_t odd = last;
    while (odd > 0 && last - odd < 4 && static_cast<unsigned char>(text[odd]) < 0x80) --odd;
    return HintAt(text, odd,
                  "a character that is not UTF-8 (the file is saved in another encoding, such as "
                  "ANSI or Windows-1252): save it again as UTF-8");
  }
  return std::nullopt;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

// A console command pasted whole as a text value, with the double quotes it puts around the
// blueprint path: `"admincheat SpawnDino "Blueprint'/Game/...'" 500 0 0 120"`. The command's own
// quote ends the text value early, and the reader stops at the path's first word, which starts at
// `start`. None when the text before it is no console command.
std::optional<SyntaxHint> PastedCommandHint(std::string_view text, std::size_t start) {
  if (start == 0 || text[start - 1] != '"') return std::nullopt;
  const std::size_t open = KeyStart(text, start);
  const std::string_view command = text.substr(open + 1, start - 1 - (open + 1));
  const std::string lower = LowerAscii(command);
  const bool console = Has(lower, "spawndino") || Has(lower, "summon") || Has(lower, "cheat ");
  if (!console) return std::nullopt;
  std::string what = "a console command pasted whole (" +
                     Shown(command.substr(0, command.find_last_not_of(' ') + 1)) +
                     " \"…\"): its own double quote ends the text early; IgnoreDinos takes the "
                     "path only";
  // The path the command quotes, up to its closing quote on the same line.
  const std::size_t close = text.find_first_of("\"\n", start);
  if (close != std::string_view::npos && text[close] == '"') {
    what += ": write \"" + Shown(text.substr(start, close - start), kShownPathBytes) +
            "\" in place of the whole command";
  } else {
    what += ", in double quotes";
  }
  return HintAt(text, open, std::move(what));
}

// A token the reader cannot take for a value ("invalid literal"): a comment, single or curly
// quotes, a NUL byte, a word without quotes, a console command pasted whole. `key` when the
// reader expected a key.
std::optional<SyntaxHint> LiteralHint(std::string_view text, std::size_t last, bool key) {
  const std::size_t start = TokenStart(text, last);
  const char c = text[start];
  const std::string_view from = text.substr(start);
  if (c == '/' || c == '#') {
    const std::string_view mark = from.substr(0, from.size() > 1 && from[1] == '*' ? 2
                                                 : c == '#'                        ? 1
                                                                                   : 2);
    return HintAt(text, start,
                  "a comment (" + std::string(mark) + "...): JSON has no comments; delete it");
  }
  if (c == '\'') {
    return HintAt(text, start,
                  std::string(key ? "a key" : "a text") +
                      " in single quotes: JSON takes double quotes, \"...\"");
  }
  if (from.substr(0, 3) == "\xE2\x80\x9C" || from.substr(0, 3) == "\xE2\x80\x9D" ||
      from.substr(0, 3) == "\xE2\x80\x98" || from.substr(0, 3) == "\xE2\x80\x99") {
    return HintAt(text, start,
                  "a curly quote (" + std::string(from.substr(0, 3)) +
                      ", as word processors and chat programs write them): JSON takes the "
                      "straight double quote \"");
  }
  if (c == '\0') {
    return HintAt(text, start,
                  "a NUL byte (a character of code 0), as a file saved partly as UTF-16 has: "
                  "save the file again as UTF-8");
  }
  if (IsWordByte(c) && !(c >= '0' && c <= '9')) {
    if (!key) {
      if (std::optional<SyntaxHint> pasted = PastedCommandHint(text, start)) return pasted;
    }
    return WordHint(text, start, key);
  }
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number written with a leading zero, "0300" or "-0300", which JSON refuses: the reader takes
// the 0 as a number and stops at the rest. `start` is where the whole token starts.
std::optional<SyntaxHint> LeadingZeroHint(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && IsNumberByte(text[end])) ++end;
  const std::string_view number = text.substr(start, end - start);
  const std::size_t zero = number.substr(0, 1) == "-" ? 1 : 0;
  if (number.size() < zero + 2 || number[zero] != '0' || !IsDigit(number[zero + 1])) {
    return std::nullopt;
  }
  std::size_t digits = zero;
  while (digits + 1 < number.size() && number[digits] == '0' && IsDigit(number[digits + 1])) {
    ++digits;
  }
  const std::string meant =
      std::string(number.substr(0, zero)) + std::string(number.substr(digits));
  return HintAt(text, start,
                "a number with a leading zero (" + Shown(number) + "), which JSON refuses: write " +
                    Shown(meant));
}

// A decimal comma, "1500,0", where the reader expected the next key: it took 1500 for the value
// and the comma for the one between two entries. `start` is where the token after the comma starts.
std::optional<SyntaxHint> DecimalCommaHint(std::string_view text, std::size_t start) {
  if (start < 2 || text[start - 1] != ',' || !IsDigit(text[start - 2])) return std::nullopt;
  std::size_t begin = start - 2;
  while (begin > 0 && (IsDigit(text[begin - 1]) || text[begin - 1] == '-')) --begin;
  std::size_t end = start;
  while (end < text.size() && IsDigit(text[end])) ++end;
  const std::string_view written = text.substr(begin, end - begin);
  std::string meant(written);
  meant[start - 1 - begin] = '.';
  return HintAt(text, start - 1,
                "a decimal comma (" + Shown(written) +
                    "): JSON writes a decimal point, and takes the comma for the one between two "
                    "entries: write " +
                    Shown(meant));
}

// A token where the reader expected another ("unexpected ..."): a comma too many or missing, a
// colon missing, a key without quotes, a number with a leading zero or a decimal comma.
std::optional<SyntaxHint> UnexpectedTokenHint(std::string_view text, std::size_t last,
                                              const std::string& what, bool key) {
  const std::size_t start = TokenStart(text, last);
  const std::size_t before = PreviousByte(text, start);
  const char c = text[last];
  if (Has(what, "unexpected number literal")) {
    if (std::optional<SyntaxHint> hint = LeadingZeroHint(text, start)) return hint;
    if (key) {
      if (std::optional<SyntaxHint> hint = DecimalCommaHint(text, start)) return hint;
    }
  }
  if ((c == '}' || c == ']') && before != std::string_view::npos && text[before] == ',') {
    return HintAt(
        text, before,
        std::string("a comma after the last entry, before the closing ") + c + ": delete it");
  }
  if (Has(what, "expected ':'")) {
    return HintAt(text, before == std::string_view::npos ? start : before + 1,
                  "a colon is missing after the key: write \"Key\": value");
  }
  if ((Has(what, "while parsing object - ") && Has(what, "expected '}'")) ||
      (Has(what, "while parsing array - ") && Has(what, "expected ']'"))) {
    const std::size_t after = before == std::string_view::npos ? start : before + 1;
    return HintAt(text, after,
                  "a comma is missing between two entries: add one here, after the previous "
                  "value");
  }
  if (key) {
    return HintAt(text, start, "a key must be a text in double quotes, \"Key\": value");
  }
  return std::nullopt;
}

std::optional<SyntaxHint> ReaderErrorHint(std::string_view text, std::size_t error_at, int id,
                                          const std::string& what) {
  if (id == 406) {  // a number beyond the reader's range
    std::size_t start = std::min(error_at, text.size());
    while (start > 0 && IsNumberByte(text[start - 1])) --start;
    std::size_t end = start;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
    return HintAt(text, start,
                  "the number " + Shown(text.substr(start, end - start)) +
                      " is too large for the JSON reader (its largest is about 1.8e308), and far "
                      "beyond what any setting holds: write the number you mean");
  }
  if (Has(what, "unexpected end of input")) {
    return HintAt(text, text.size(),
                  "the file ends before every { and [ is closed: a } or ] is missing at the end "
                  "(or the file was cut short)");
  }
  if (error_at == 0) return std::nullopt;
  const std::size_t last = std::min(error_at, text.size()) - 1;
  if (std::optional<SyntaxHint> hint = StringFaultHint(text, last, what)) return hint;
  const bool key = Has(what, "while parsing object key");
  if (Has(what, "invalid literal")) return LiteralHint(text, last, key);
  if (Has(what, "unexpected")) return UnexpectedTokenHint(text, last, what, key);
  return std::nullopt;
}

std::optional<SyntaxHint> Hint(std::string_view text, const TextFollower& follower) {
  std::string_view body = text;
  if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) body.remove_prefix(3);
  if (std::all_of(body.begin(), body.end(), IsJsonBlank)) {
    return SyntaxHint{{1, 1},
                      body.empty() ? "the file is empty: the plugin needs one JSON object, at "
                                     "least {}"
                                   : "the file holds only blanks: the plugin needs one JSON "
                                     "object, at least {}"};
  }
  if (auto encoding = EncodingHint(text)) return encoding;
  return ReaderErrorHint(text, follower.error_at(), follower.error_id(), follower.error_what());
}

}  // namespace

std::string PlaceText(const TextPlace& place) {
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

TextPlace PlaceOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  TextPlace place;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      line_start = i + 1;
    }
  }
  if (line_start == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line_start = std::min(offset, kByteOrderMark.size());
  }
  for (std::size_t i = line_start; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++place.column;
  }
  return place;
}

TextFindings LintConfigText(std::string_view text) {
  TextFindings findings;
  std::size_t taken = 0;
  TextFollower follower(&taken);
  const CountingIterator first(text.data(), &taken);
  const CountingIterator last(text.data() + text.size(), &taken);
  // Not strict: like the plugin's reader, stop after the first value.
  findings.read = json::sax_parse(first, last, &follower, json::input_format_t::json, false);
  findings.values = follower.values();
  if (!findings.read) {
    findings.hint = Hint(text, follower);
    return findings;
  }
  std::vector<RepeatedKey>& repeated = follower.repeated();
  std::sort(repeated.begin(), repeated.end(), [](const RepeatedKey& a, const RepeatedKey& b) {
    return a.uses.front().key_end < b.uses.front().key_end;
  });
  for (std::size_t i = 0; i < repeated.size() && i < kShownKeys; ++i) {
    findings.warnings.push_back(RepeatedKeyWarning(text, repeated[i]));
  }
  if (repeated.size() > kShownKeys) {
    findings.warnings.push_back("and " + std::to_string(repeated.size() - kShownKeys) +
                                " more keys given more than once");
  }
  // The value's end as the reader saw it; a number at the top ends at its last digit.
  std::size_t end = follower.value_end();
  const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  const std::size_t start = SkipBlanks(text, marked ? kByteOrderMark.size() : 0);
  if (start < text.size() && IsNumberByte(text[start])) {
    end = start;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
  }
  if (const std::size_t rest = SkipBlanks(text, end); rest < text.size()) {
    findings.warnings.push_back(TrailingTextWarning(text, end, rest));
  }
  return findings;
}

}  // namespace sim::check
