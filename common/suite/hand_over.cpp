/*
 * Builds, reads and writes the hand-over note as lines known only by their position: the module
 * first, then up to four settings.
 */
#include "common/suite/hand_over.h"

#include <array>

#include "platform/text/dos_lines.h"
#include "platform/text/text.h"

namespace karv {

namespace {
template <typename Note>
auto SettingLines(Note& note) {
  return std::array{&note.DateFormat, &note.ClockFormat, &note.CurrencySymbol,
                    &note.FractionSymbol};
}
}  // namespace

std::string RequestOf(std::string_view line) {
  return UpperTrimRight(line);
}

HandOverNote HandOverFor(std::string_view module) {
  HandOverNote note;
  note.Module = module;
  return note;
}

HandOverNote HandOverFor(std::string_view module, const SettingsTable& settings) {
  HandOverNote note = HandOverFor(module);
  note.DateFormat = settings[kDateFormatEntry];
  note.ClockFormat = settings[kClockFormatEntry];
  note.CurrencySymbol = settings[kCurrencySymbolEntry];
  note.FractionSymbol = settings[kFractionSymbolEntry];
  return note;
}

HandOverNote ReadHandOverText(std::string_view bytes) {
  HandOverNote note;
  DosLineReader lines(bytes);
  if (auto first = lines.Next()) note.Module = *first;
  for (auto* line : SettingLines(note)) {
    const auto text = lines.Next();
    if (!text) break;
    *line = std::string(*text);
  }
  return note;
}

std::string WriteHandOverText(const HandOverNote& note) {
  std::string out = note.Module + "\r\n";
  for (const auto* line : SettingLines(note)) {
    // A later setting written without this one would move up a line and be read as the wrong
    // field. An empty string counts as present and still gets its line.
    if (!*line) break;
    out += **line + "\r\n";
  }
  return out;
}

}  // namespace karv
