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

// The note for numbers in rows after lastRow, the last row the file keeps.
std::string DroppedRowsNote(int lastRow);

}  // namespace karv::csv
