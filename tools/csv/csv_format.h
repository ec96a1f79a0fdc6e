// Comma-separated values as RFC 4180 has them: fields separated by commas, records
// by CR LF, a field in double quotes may hold commas, line ends and doubled quotes.
// Reading also takes LF or CR alone as a line end, skips a UTF-8 byte-order mark in
// front, and skips empty lines (each still counts as a row).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace karv::csv {

struct Row {
  // 1 for the first row, as a spreadsheet counts them: empty lines count, line ends
  // inside a quoted field do not.
  int number = 0;
  std::vector<std::string> fields;
};

// The rows of the text; false with the row and the reason when it is no CSV.
bool ReadRows(std::string_view text, std::vector<Row>& rows, int& badRow, std::string& error);

// One record: each field quoted when it holds a comma, a quote, CR or LF, or blanks
// at either end; ended by CR LF.
std::string WriteRow(const std::vector<std::string>& fields);

}  // namespace karv::csv
