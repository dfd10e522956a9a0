// Text from any input (a config key, a creature's name, a command, a log line, a file's path)
// made safe to show in a terminal or a page: nothing in it can act on the terminal (an escape
// sequence that writes the clipboard, a carriage return that overwrites a line), reorder the text
// around it (a right-to-left override) or hide in it (a zero-width space inside a copied path).
// Each such code point is shown as the plugin's JSON reader shows one in its messages,
// "<U+001B>", and bytes that are not UTF-8 as U+FFFD, as the JSON report writes them.
#ifndef TARNWICK_SIM_TEXT_SHOWN_TEXT_H_
#define TARNWICK_SIM_TEXT_SHOWN_TEXT_H_

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace sim::text {

// Shown escaped: the C0 controls but tab, line feed and the carriage return of a CR LF line end;
// DEL; the C1 controls (U+0080 to U+009F); the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069); the characters that show as nothing or as a plain space:
// the no-break space (U+00A0), the zero-width space, non-joiner and joiner and the left-to-right
// and right-to-left marks (U+200B to U+200F), the word joiner (U+2060) and the byte-order mark
// (U+FEFF). Each maximal ill-formed part of the
// UTF-8 becomes one U+FFFD.
std::string ShownText(std::string_view text);

// `text` with each maximal ill-formed part of its UTF-8 as one U+FFFD, and nothing else changed:
// what the JSON report and the page both hold of a text that is not UTF-8 (a config file saved
// in Latin-1), so the two always show the same.
std::string ValidUtf8(std::string_view text);

// ShownText (or ValidUtf8) over text that comes in pieces: a sequence cut between two pieces is
// held back until the rest comes, so the result is the same however the text is cut.
class ShownTextFilter {
 public:
  // `escape_controls` false: ValidUtf8's form.
  explicit ShownTextFilter(bool escape_controls = true) : escape_controls_(escape_controls) {}

  // Appends the shown form of `bytes` to `out`, holding back an unfinished sequence at its end.
  void Feed(std::string_view bytes, std::string& out);
  // Appends what is held back, as U+FFFD for an unfinished UTF-8 sequence.
  void Finish(std::string& out);

 private:
  void Emit(char32_t code_point, std::string_view bytes, std::string& out);

  bool escape_controls_;
  std::string pending_;           // the bytes of an unfinished UTF-8 sequence
  std::size_t needed_ = 0;        // how many bytes that sequence has in all
  char32_t code_point_ = 0;       // its value so far
  bool carriage_return_ = false;  // a CR waits to see whether LF follows
};

// While it lives, everything written to `stream` goes through ShownTextFilter first; it puts the
// stream's own buffer back when it goes, writing what is held back.
class ShownOutput final : private std::streambuf {
 public:
  explicit ShownOutput(std::ostream& stream);
  ~ShownOutput() override;
  ShownOutput(const ShownOutput&) = delete;
  ShownOutput& operator=(const ShownOutput&) = delete;

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;
  bool Forward(std::string_view bytes);

  std::ostream& stream_;
  std::streambuf* target_;
  ShownTextFilter filter_;
  std::string shown_;
};

}  // namespace sim::text

#endif  // TARNWICK_SIM_TEXT_SHOWN_TEXT_H_
