/*
 * Turns CSV text into numbered rows in one pass, and builds one record per call for the way back.
 * The reader moves a single index through the text: the outer loop takes a record per turn, the
 * inner loop a field, and a field ends with the index on its comma, its line end or the end of the
 * text. The row number moves on only between records, so a refusal inside a record names the row
 * it began on.
 */
#include "tools/csv/csv_format.h"

namespace karv::csv {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Pre: text[i] is CR or LF. The index after the line end.
size_t SkipLineEnd(std::string_view text, size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

}  // namespace

bool ReadRows(std::string_view text, std::vector<Row>& rows, int& badRow, std::string& error) {
  // substr stops at the end of the text, so text shorter than the mark just compares unequal.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  rows.clear();
  int number = 1;
  size_t i = 0;
  // A line end after the last record adds no row: "a" CR LF leaves the index at the end of the
  // text, and the loop stops with one row.
  while (i < text.size()) {
    if (IsLineEnd(text[i])) {  // an empty line
      i = SkipLineEnd(text, i);
      ++number;
      continue;
    }
    Row row{number, {}};
    for (;;) {  // one field, then a comma or the end of the record
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i == text.size()) {
            badRow = row.number;
            error = "a quoted field is not closed";
            return false;
          }
          if (text[i] == '"') {
            // A doubled quote must be tested before a closing one: "a""b" in the text gives the
            // field a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];  // line ends too: a spreadsheet row may hold them
        }
        // Blanks count as text here: a blank between the closing quote and the comma is refused.
        if (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) {
          badRow = number;
          error = "text after a closing quote";
          return false;
        }
      } else {
        while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) {
          if (text[i] == '"') {
            badRow = number;
            error = "a quote inside a field that does not start with one";
            return false;
          }
          field += text[i++];
        }
      }
      row.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        // A comma always brings another field, even at the end of the text: "a," gives "a" and an
        // empty field.
        continue;
      }
      break;
    }
    rows.push_back(std::move(row));
    if (i < text.size()) i = SkipLineEnd(text, i);
    ++number;
  }
  return true;
}

// A record of one empty field, or of none, comes out as a bare line end, which ReadRows skips as
// an empty line.
std::string WriteRow(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t n = 0; n < fields.size(); ++n) {
    if (n > 0) out += ',';
    const std::string& f = fields[n];
    if (!NeedsQuotes(f)) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out + "\r\n";
}

}  // namespace karv::csv
