/*
 * Holds the steps that the inventory and the packing list share: checking the shape of a CSV text,
 * turning descriptions into file bytes, and counting the records an export shows. DataRows comes
 * first in an import; it stops at the first fault of syntax, header or row count, but goes through
 * all the rows to list those with a wrong number of fields.
 */
#include "tools/csv/import.h"

#include <algorithm>
#include <cctype>

#include "tools/csv/cp437_text.h"

namespace karv::csv {
namespace {

// Blanks are dropped inside the name too, and letters made small, so a column headed "Mark Up"
// matches "markup".
std::string HeaderName(std::string_view field) {
  std::string name;
  for (char c : field)
    if (c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (const auto& f : fields) out += (out.empty() ? "" : ",") + HeaderName(f);
  return out;
}

}  // namespace

bool DataRows(std::string_view text, std::string_view header, size_t maxRows,
              std::vector<Row>& rows, std::vector<Refusal>& refused) {
  int badRow = 0;
  std::string error;
  std::vector<Row> all;
  if (!ReadRows(text, all, badRow, error)) {
    refused.push_back({badRow, error});
    return false;
  }
  // ReadRows skips empty lines but counts them, so a header below an empty line has number 2 and
  // is refused.
  if (all.empty() || all[0].number != 1 || JoinFields(all[0].fields) != header) {
    refused.push_back({1, "the first row is not the header " + std::string(header)});
    return false;
  }
  const size_t columns = all[0].fields.size();
  rows.assign(all.begin() + 1, all.end());
  if (rows.size() > maxRows) {
    // Indexes start at 0, so rows[maxRows] is the first row too many: with a limit of 3 it is the
    // fourth data row, named by its number in the sheet.
    refused.push_back({rows[maxRows].number,
                       "more than " + std::to_string(maxRows) + " rows: the file holds no more"});
    return false;
  }
  bool good = true;
  for (const Row& row : rows) {
    if (row.fields.size() != columns) {
      refused.push_back({row.number, std::to_string(row.fields.size()) + " fields, not " +
                                         std::to_string(columns)});
      good = false;
    }
  }
  return good;
}

bool DescriptionBytes(std::string_view field, size_t width, std::string& bytes,
                      std::string& reason) {
  // The width is checked after the conversion because a code page character is one byte, while
  // UTF-8 may take several for it. Blanks at the end go first, so they never make a description
  // too long.
  if (!Utf8ToCp437(field, bytes, reason)) return false;
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  if (bytes.size() > width) {
    reason = "the description is " + std::to_string(bytes.size()) +
             " characters long; its field holds " + std::to_string(width);
    return false;
  }
  return true;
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
  // Rounds up, so a part record counts as one. With records of 10 bytes and at most 3 of them, 25
  // bytes give (25 + 9) / 10 = 3 and the note about a part record; 34 bytes are cut to 30 and give
  // 3 as well, with the other note. recordSize must not be 0.
  return static_cast<int>((std::min(fileSize, most) + recordSize - 1) / recordSize);
}

}  // namespace karv::csv
