// Fuzzes the blueprint path and the UTF-16 to UTF-8 conversion with arbitrary code units: the
// input, read as little-endian UTF-16, is the class path of a creature in the simulated game.
//
// Checked: BuildBlueprintPath gives "Blueprint'", the class path without its last two units, and
// "'"; converting any UTF-16 text gives valid UTF-8 that decodes back to the same units when the
// text is well formed, and to the units with each unpaired surrogate replaced by U+FFFD when it
// is not; the ignore test matches the converted path exactly and nothing else; and every string
// the game allocated is released.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/culling/cull_check.h"
#include "src/host/utf16.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The units with each unpaired surrogate replaced by U+FFFD; unchanged for well-formed text.
std::u16string Repaired(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      out += text[i];
      out += text[i + 1];
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      out += u'\uFFFD';
    } else {
      out += text[i];
    }
  }
  return out;
}

// A strict UTF-8 decoder (no overlongs, no surrogates, nothing above U+10FFFF), written apart
// from the converter it checks. Nothing when the bytes are not valid UTF-8.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

void CheckConversion(std::u16string_view text) {
  const std::string utf8 = tarnwick::platform::Utf16ToUtf8Portable(text);
  const std::optional<std::u16string> back = DecodeUtf8(utf8);
  Check(back.has_value());
  Check(*back == Repaired(text));
}

sim::Game& TheGame() {
  static sim::Game& game = []() -> sim::Game& {
    const auto dir = std::filesystem::temp_directory_path() / "tarnwick-blueprint-fuzz";
    std::filesystem::create_directories(dir);
    sim::Host::Get().Reset(dir.string());
    return sim::Game::Get();
  }();
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  CheckConversion(units);

  sim::Game& game = TheGame();
  // A fresh world now and then; in between, only the creature goes (below).
  static unsigned inputs = 0;
  if (inputs++ % 4096 == 0) game.Reset();
  sim::CreatureSpec spec;
  spec.name = "fuzzed";
  // An odd trailing byte stands for a creature without a class.
  if (size % 2 == 0) spec.class_path = units;
  APrimalDinoCharacter* dino = game.Spawn(spec);
  {
    const FString path = BuildBlueprintPath(dino);
    std::u16string expected;
    if (spec.class_path) {
      expected = u"Blueprint'" + units.substr(0, units.size() >= 2 ? units.size() - 2 : 0) + u"'";
    }
    Check(path.View() == expected);
    Check(path.Num() == (expected.empty() ? 0 : static_cast<std::int32_t>(expected.size() + 1)));
    CheckConversion(path.View());

    const std::string utf8 = tarnwick::platform::Utf16ToUtf8(path.View());
    tarnwick::ReplaceConfig({{"IgnoreDinos", {"Blueprint'", utf8}}});
    Check(IsIgnoredDino(path));
    tarnwick::ReplaceConfig({{"IgnoreDinos", {utf8 + " ", " " + utf8, "Blueprint'x'"}}});
    Check(!IsIgnoredDino(path) || utf8 == "Blueprint'x'");
    Check(IsIgnoredDino(path) == tarnwick::ScanStringList(tarnwick::settings::kIgnoreDinos, utf8));
  }
  game.DestroyActor(dino);
  game.CollectGarbage();
  Check(game.allocator().LiveBlocks() == 0);
  Check(game.allocator().Misuse().empty());
  Check(game.members().Misuse().empty());
  return 0;
}
