/*
 * Lays each line's runs out on a grid with one code page 437 byte a column, then turns the grid
 * into UTF-8.
 */
#include "common/pdf/text_pages.h"

#include <cmath>
#include <cstdint>

#include "platform/terminal/cp437.h"

namespace karv::pdf {

namespace {

std::string LineAsText(const Line& line) {
  std::string cells;  // code page 437 bytes, one a column
  for (const Run& run : line.runs) {
    // Rounded, since positions are sums of character widths: eight steps of 0.1 inch can come to
    // just under 0.8, which truncation would put in column 7.
    size_t column = static_cast<size_t>(std::lround(run.x * run.cpi));
    for (char c : run.text) {
      if (cells.size() <= column) cells.resize(column + 1, ' ');
      if (cells[column] == ' ') cells[column] = c;
      ++column;
    }
  }
  // On an all-blank line the search gives npos, and npos + 1 is 0, so everything goes.
  cells.erase(cells.find_last_not_of(' ') + 1);
  std::string text;
  for (char c : cells) text.append(term::Cp437Glyph(static_cast<uint8_t>(c)));
  return text;
}

}  // namespace

std::string PagesAsText(const std::vector<Page>& pages) {
  std::string text;
  for (const Page& page : pages) {
    for (const Line& line : page.lines) text.append(LineAsText(line)).push_back('\n');
    text.push_back('\f');
  }
  return text;
}

}  // namespace karv::pdf
