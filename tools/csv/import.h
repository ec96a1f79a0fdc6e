// What an import of CSV text into one of the suite's files gives.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv/csv_format.h"
#include "tools/csv/numbers_text.h"

namespace karv::csv {

struct Refusal {
  int row = 0;  // as a spreadsheet counts rows: the header is row 1
  std::string reason;
};

// At most this many refused rows are listed; the rest are counted.
constexpr size_t kListedRefusals = 50;

// bytes are the file's, to be written only when nothing was refused. refused lists the
// first kListedRefusals refused rows, refusedRows counts them all. notes tell of what
// was taken but not as it stands (rows after the last one the file keeps, a retail
// price or line total worked out anew).
struct Import {
  std::string bytes;
  std::vector<Refusal> refused;
  size_t refusedRows = 0;
  std::vector<std::string> notes;
};

void Refuse(Import& out, int row, std::string reason);

// What take (below) tells of a row it took: its worked-out figure (retail price, line
// total) is not the CSV's; a number had more decimals than its field and was stored
// as the editor stores it.
struct RowFlags {
  bool changed = false;
  bool rounded = false;
};

// What the rows under the header gave: rowOf[k] is the CSV row of record k (1 to
// records); changed and rounded list the rows so flagged.
struct RowsRead {
  int records = 0;
  std::vector<int> rowOf;
  std::vector<int> changed, rounded;
};

// Reads the CSV row by row under the header row (matched without regard to case and
// blanks; fields separated by "," or, when that is how the header reads, ";"). A row
// whose cells are all empty is passed over; the others go into records 1, 2, ... by
// take(row, record, style, reason, flags), which gives false with the reason for a
// row it refuses and sets the flags of a row it takes.
// Each row has as many fields as the header (empty ones after them aside); at most
// maxRecords rows are taken. Faults are refused into out.
template <class Take>
RowsRead ReadCsvRows(std::string_view text, std::string_view header, int maxRecords,
                     NumberStyle style, Take take, Import& out);

// A description field as the suite stores it: code page 437, one leading apostrophe
// (which a spreadsheet reads as "text follows") taken off, blanks at the end dropped
// (the file pads with blanks), at most width characters.
bool DescriptionBytes(std::string_view field, size_t width, std::string& bytes,
                      std::string& reason);
// A description as an export writes it: a text a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or CR), or one that starts with an
// apostrophe itself, gets an apostrophe in front, which the spreadsheet shows as
// nothing and an import takes off again.
std::string SafeText(std::string text);

// The file keeps records 1 to kept; a note when a record after them holds numbers that
// are thus not stored.
template <class Table, class HoldsNumbers>
void NoteDroppedRows(const RowsRead& read, const Table& table, int kept, HoldsNumbers holdsNumbers,
                     std::vector<std::string>& notes) {
  for (int n = kept + 1; n <= read.records; ++n) {
    if (!holdsNumbers(table.Get(n))) continue;
    notes.push_back("the rows after row " + std::to_string(kept > 0 ? read.rowOf[kept] : 1) +
                    " hold numbers, but the file keeps nothing after the last row with a "
                    "description (or a packing list's total): they are not stored");
    return;
  }
}

// Whether an amount cell names another figure than cents (or none that can be read);
// an empty cell names none.
bool NamesOtherAmount(std::string_view cell, const NumberStyle& style, int64_t cents);
// A note naming the rows whose figure (what, such as "retail price") in the CSV is not
// the one worked out (from) and stored.
void NoteChangedRows(const std::vector<int>& rows, const std::string& what, const std::string& from,
                     std::vector<std::string>& notes);
// A note naming the rows with numbers of more decimals than their fields (how: as
// what they are stored).
void NoteRoundedRows(const std::vector<int>& rows, const std::string& how,
                     std::vector<std::string>& notes);
// Whether plain decimal text has a digit other than 0 past the first `decimals` digits
// after its point.
bool MoreDecimals(std::string_view plain, size_t decimals);

// How many records of recordSize an export shows of a file of fileSize bytes, as the
// suite reads at most maxRecords; notes tell of bytes past them and of a part record.
int RecordsToExport(size_t fileSize, size_t recordSize, int maxRecords, const char* what,
                    std::vector<std::string>& notes);

// The separator of a CSV whose first row is the header: ',' or ';', or 0 when the
// first row is not the header either way. columns is its number of fields.
char HeaderSeparator(std::string_view text, std::string_view header, size_t& columns);
// Whether every field is empty or blank: a spreadsheet's row of empty cells.
bool IsEmptyRow(const std::vector<std::string>& fields);

template <class Take>
RowsRead ReadCsvRows(std::string_view text, std::string_view header, int maxRecords,
                     NumberStyle style, Take take, Import& out) {
  RowsRead read;
  size_t columns = 0;
  style.separator = HeaderSeparator(text, header, columns);
  if (style.separator == 0) {
    Refuse(out, 1,
           "the first row is not the header " + std::string(header) + " (names between , or ;)");
    return read;
  }
  read.rowOf.assign(static_cast<size_t>(maxRecords) + 1, 0);
  RowReader reader(text, style.separator);
  Row row;
  std::string error;
  reader.Next(row, error);  // the header
  int past = 0, firstPast = 0;
  for (RowReader::Result r; (r = reader.Next(row, error)) != RowReader::Result::End;) {
    const bool fault = r == RowReader::Result::Fault;
    if (!fault && IsEmptyRow(row.fields)) continue;
    if (read.records == maxRecords) {
      if (past++ == 0) firstPast = row.number;
      continue;
    }
    read.rowOf[static_cast<size_t>(++read.records)] = row.number;
    if (fault) {
      Refuse(out, row.number, error);
      continue;
    }
    while (row.fields.size() > columns && row.fields.back().empty()) row.fields.pop_back();
    if (row.fields.size() != columns) {
      Refuse(out, row.number,
             std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                 ", not " + std::to_string(columns));
      continue;
    }
    std::string reason;
    RowFlags flags;
    if (!take(row, read.records, style, reason, flags)) {
      Refuse(out, row.number, reason);
      continue;
    }
    if (flags.changed) read.changed.push_back(row.number);
    if (flags.rounded) read.rounded.push_back(row.number);
  }
  if (past > 0) {
    Refuse(out, firstPast,
           "more than " + std::to_string(maxRecords) + " rows: the file holds no more (" +
               std::to_string(past) + (past == 1 ? " row" : " rows") + " from here on)");
  }
  return read;
}

}  // namespace karv::csv
