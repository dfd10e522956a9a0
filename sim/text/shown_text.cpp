#include "sim/text/shown_text.h"

#include <cstdio>

namespace sim::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kReplacementCodePoint = 0xFFFD;

// Characters that show as nothing, or as an ordinary space, yet make a text differ from the one
// it looks like: a path copied with one of them never matches.
bool Invisible(char32_t c) {
  return c == 0xA0 ||                     // no-break space
         (c >= 0x200B && c <= 0x200F) ||  // zero-width space, non-joiner, joiner; LRM, RLM
         c == 0x2060 ||                   // word joiner
         c == 0xFEFF;                     // byte-order mark, or zero-width no-break space
}

bool Escaped(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || Invisible(c);
}

void AppendEscape(char32_t c, std::string& out) {
  char text[16];
  std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(c));
  out += text;
}

// The bytes of a UTF-8 sequence that `lead` starts, or 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may come next after `so_far`, the start of a sequence: the second byte's range
// keeps out overlong forms, surrogates and code points past U+10FFFF.
bool Continues(std::string_view so_far, unsigned char byte) {
  if (byte < 0x80 || byte > 0xBF) return false;
  if (so_far.size() != 1) return true;
  switch (static_cast<unsigned char>(so_far[0])) {
    case 0xE0:
      return byte >= 0xA0;
    case 0xED:
      return byte <= 0x9F;
    case 0xF0:
      return byte >= 0x90;
    case 0xF4:
      return byte <= 0x8F;
    default:
      return true;
  }
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ShownTextFilter filter;
  filter.Feed(text, out);
  filter.Finish(out);
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ShownTextFilter filter(/*escape_controls=*/false);
  filter.Feed(text, out);
  filter.Finish(out);
  return out;
}

void ShownTextFilter::Emit(char32_t code_point, std::string_view bytes, std::string& out) {
  if (!escape_controls_) {
    out += bytes;
    return;
  }
  if (carriage_return_) {
    carriage_return_ = false;
    if (code_point == '\n') {
      out += "\r\n";  // a CR LF line end, as files written on Windows have them
      return;
    }
    AppendEscape('\r', out);
  }
  if (code_point == '\r') {
    carriage_return_ = true;
  } else if (Escaped(code_point)) {
    AppendEscape(code_point, out);
  } else {
    out += bytes;
  }
}

void ShownTextFilter::Feed(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!pending_.empty()) {
      if (Continues(pending_, byte)) {
        pending_ += c;
        code_point_ = (code_point_ << 6) | (byte & 0x3F);
        if (pending_.size() == needed_) {
          Emit(code_point_, pending_, out);
          pending_.clear();
        }
        continue;
      }
      // The sequence broke off: what came of it is one U+FFFD, and this byte starts anew.
      pending_.clear();
      Emit(kReplacementCodePoint, kReplacement, out);
    }
    const std::size_t length = SequenceLength(byte);
    if (length == 0) {
      Emit(kReplacementCodePoint, kReplacement, out);
    } else if (length == 1) {
      Emit(byte, std::string_view(&c, 1), out);
    } else {
      pending_.assign(1, c);
      needed_ = length;
      code_point_ = byte & (0x7F >> length);
    }
  }
}

void ShownTextFilter::Finish(std::string& out) {
  if (!pending_.empty()) {
    pending_.clear();
    Emit(kReplacementCodePoint, kReplacement, out);
  }
  if (carriage_return_) {
    carriage_return_ = false;
    AppendEscape('\r', out);
  }
}

ShownOutput::ShownOutput(std::ostream& stream) : stream_(stream), target_(stream.rdbuf()) {
  stream_.rdbuf(this);
}

ShownOutput::~ShownOutput() {
  shown_.clear();
  filter_.Finish(shown_);
  Forward(shown_);
  target_->pubsync();
  stream_.rdbuf(target_);
}

bool ShownOutput::Forward(std::string_view bytes) {
  const auto size = static_cast<std::streamsize>(bytes.size());
  return bytes.empty() || target_->sputn(bytes.data(), size) == size;
}

ShownOutput::int_type ShownOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ShownOutput::xsputn(const char* data, std::streamsize size) {
  shown_.clear();
  filter_.Feed(std::string_view(data, static_cast<std::size_t>(size)), shown_);
  return Forward(shown_) ? size : 0;
}

int ShownOutput::sync() { return target_->pubsync(); }

}  // namespace sim::text
