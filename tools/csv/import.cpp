/*
 * Holds the steps that imports and exports share: recognizing the header, converting description
 * cells, comparing amounts, and wording refusals and notes. ReadCsvRows asks HeaderSeparator for
 * the separator first, since both the splitting of rows and the number style depend on it, and
 * reports faults through Refuse. The row numbers it gathers become text in NoteChangedRows and
 * NoteRoundedRows once the rows are read.
 */
#include "tools/csv/import.h"

#include <algorithm>
#include <cctype>

#include "common/records/numbers.h"
#include "platform/text/text.h"
#include "tools/csv/cp437_text.h"

namespace karv::csv {
namespace {

// Blanks inside a name go too, so "Mark Up" matches markup. The cast to unsigned char keeps
// tolower from getting a negative value, for which it is undefined.
std::string HeaderName(std::string_view field) {
  std::string name;
  for (char c : field)
    if (c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The header's names joined by ",", empty fields after the last name aside.
std::string JoinedHeader(std::vector<std::string> fields) {
  while (!fields.empty() && HeaderName(fields.back()).empty()) fields.pop_back();
  std::string out;
  for (size_t n = 0; n < fields.size(); ++n) out += (n > 0 ? "," : "") + HeaderName(fields[n]);
  return out;
}

}  // namespace

// The count goes on when the list is full: 60 refusals give refusedRows 60 and 50 listed. Success
// must therefore be judged by the count.
void Refuse(Import& out, int row, std::string reason) {
  ++out.refusedRows;
  if (out.refused.size() < kListedRefusals) out.refused.push_back({row, std::move(reason)});
}

char HeaderSeparator(std::string_view text, std::string_view header, size_t& columns) {
  for (char separator : {',', ';'}) {
    RowReader reader(text, separator);
    Row row;
    std::string error;
    // An empty line in front makes the header row 2, which is not accepted.
    if (reader.Next(row, error) != RowReader::Result::Row || row.number != 1) continue;
    // With the wrong separator the whole header reads as one field, does not match, and the next
    // separator is tried.
    if (JoinedHeader(row.fields) != header) continue;
    // Counts the expected names, not the fields found: four commas make five columns, whatever
    // empty fields trail in the CSV.
    columns = static_cast<size_t>(std::count(header.begin(), header.end(), ',')) + 1;
    return separator;
  }
  return 0;
}

bool IsEmptyRow(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
    return f.find_first_not_of(' ') == std::string::npos;
  });
}

// The width is checked last, on code page 437 bytes without trailing blanks. An accented letter of
// two UTF-8 bytes thus counts once, and 32 characters ending in two blanks fit a width of 30.
bool DescriptionBytes(std::string_view field, size_t width, std::string& bytes,
                      std::string& reason) {
  if (!field.empty() && field.front() == '\'') field.remove_prefix(1);
  if (!Utf8ToCp437(field, bytes, reason)) return false;
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  if (bytes.size() > width) {
    reason = "the description is " + std::to_string(bytes.size()) +
             " characters long; its field holds " + std::to_string(width);
    return false;
  }
  return true;
}

// A leading apostrophe is itself prefixed because DescriptionBytes takes exactly one off: 'abc
// goes out as ''abc and comes back as 'abc.
std::string SafeText(std::string text) {
  if (!text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string::npos)
    text.insert(text.begin(), '\'');
  return text;
}

// "row 3" or "rows 3, 5 and 8", the first 20 named.
std::string RowList(const std::vector<int>& rows) {
  constexpr size_t kNamed = 20;
  std::string list = rows.size() == 1 ? "row " : "rows ";
  for (size_t n = 0; n < rows.size() && n < kNamed; ++n)
    list += (n > 0 ? ", " : "") + std::to_string(rows[n]);
  if (rows.size() > kNamed) list += " and " + std::to_string(rows.size() - kNamed) + " more";
  return list;
}

bool NamesOtherAmount(std::string_view cell, const NumberStyle& style, int64_t cents) {
  std::string plain, reason;
  if (TrimBlanks(cell).empty()) return false;
  // A cell that cannot be read counts as different; its reason is dropped, as the row is not
  // refused for it.
  if (!PlainNumber(cell, style, CellKind::Amount, plain, reason)) return true;
  const double value = ValueOf(plain);
  constexpr std::string_view kPicture = "###########.##";  // wider than any field's
  return !FitsPicture(kPicture, value) || ToCents(FormatUsing(kPicture, value)) != cents;
}

void NoteChangedRows(const std::vector<int>& rows, const std::string& what, const std::string& from,
                     std::vector<std::string>& notes) {
  if (rows.empty()) return;
  notes.push_back("the " + what + " of " + RowList(rows) +
                  " differs from the one worked out from " + from +
                  "; the worked-out one is stored");
}

void NoteRoundedRows(const std::vector<int>& rows, const std::string& how,
                     std::vector<std::string>& notes) {
  if (rows.empty()) return;
  notes.push_back(RowList(rows) + (rows.size() == 1 ? " holds" : " hold") +
                  " numbers with more decimals than their fields; " + how);
}

bool MoreDecimals(std::string_view plain, size_t decimals) {
  const size_t point = plain.find('.');
  if (point == std::string_view::npos) return false;
  // The min keeps substr within the text: "1.5" with 2 decimals would start at 4, past its length
  // of 3, and throw. "1.250" leaves "0" and gives false, "1.255" leaves "5" and gives true.
  const std::string_view beyond = plain.substr(std::min(plain.size(), point + 1 + decimals));
  return beyond.find_first_not_of('0') != std::string_view::npos;
}

int RecordsToExport(size_t fileSize, size_t recordSize, int maxRecords, const char* what,
                    std::vector<std::string>& notes) {
  const size_t most = recordSize * static_cast<size_t>(maxRecords);
  if (fileSize > most) {
    notes.push_back("the bytes after " + std::string(what) + " " + std::to_string(maxRecords) +
                    " are not exported: the suite does not read them");
  } else if (fileSize % recordSize != 0) {
    notes.push_back("the last " + std::string(what) + " has only " +
                    std::to_string(fileSize % recordSize) + " of " + std::to_string(recordSize) +
                    " bytes; it is exported as the suite reads it");
  }
  // Rounds up so that a part record counts: 100 bytes in records of 40 give 3. recordSize must not
  // be 0.
  return static_cast<int>((std::min(fileSize, most) + recordSize - 1) / recordSize);
}

}  // namespace karv::csv
