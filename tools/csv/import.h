// What an import of CSV text into one of the suite's files gives.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv/csv_format.h"

namespace karv::csv {

struct Refusal {
  int row = 0;  // as a spreadsheet counts rows: the header is row 1
  std::string reason;
};

// bytes are the file's, to be written only when nothing was refused. notes tell of
// rows that were taken but are not stored (after the last one the file keeps).
struct Import {
  std::string bytes;
  std::vector<Refusal> refused;
  std::vector<std::string> notes;
};

// The rows under the header row, each of as many fields as the header names; false
// with the refusals when the text is no such CSV or holds more than maxRows rows.
bool DataRows(std::string_view text, std::string_view header, size_t maxRows,
              std::vector<Row>& rows, std::vector<Refusal>& refused);

// A description field as the suite stores it: code page 437, blanks at the end
// dropped (the file pads with blanks), at most width characters.
bool DescriptionBytes(std::string_view field, size_t width, std::string& bytes,
                      std::string& reason);

// Each row read into the table at its place (row k of the data into record k) by
// read(row, record, reason); the rows it refuses are listed with their reasons.
template <class Record, class Table, class Reader>
void ReadRowsInto(const std::vector<Row>& rows, Table& table, Reader read,
                  std::vector<Refusal>& refused) {
  for (size_t k = 0; k < rows.size(); ++k) {
    Record record;
    std::string reason;
    if (read(rows[k], record, reason)) {
      table.Set(static_cast<int>(k) + 1, record);
    } else {
      refused.push_back({rows[k].number, reason});
    }
  }
}

// The file keeps records 1 to kept; a note when a record after them holds numbers that
// are thus not stored.
template <class Table, class HoldsNumbers>
void NoteDroppedRows(const std::vector<Row>& rows, const Table& table, int kept,
                     HoldsNumbers holdsNumbers, std::vector<std::string>& notes) {
  for (int n = kept + 1; n <= static_cast<int>(rows.size()); ++n) {
    if (!holdsNumbers(table.Get(n))) continue;
    notes.push_back("the rows after row " + std::to_string(kept > 0 ? rows[kept - 1].number : 1) +
                    " hold numbers, but the file keeps nothing after the last row with a "
                    "description (or a packing list's total): they are not stored");
    return;
  }
}

// How many records of recordSize an export shows of a file of fileSize bytes, as the
// suite reads at most maxRecords; notes tell of bytes past them and of a part record.
int RecordsToExport(size_t fileSize, size_t recordSize, int maxRecords, const char* what,
                    std::vector<std::string>& notes);

}  // namespace karv::csv
