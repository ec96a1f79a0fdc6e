// Comma-separated values as RFC 4180 has them: fields separated by commas, records
// by CR LF, a field in double quotes may hold commas, line ends and doubled quotes.
// Reading also takes LF or CR alone as a line end, skips a UTF-8 byte-order mark in
// front, skips empty lines (each still counts as a row), and takes another separator
// (";", as spreadsheets write CSV where the decimal sign is a comma) when asked.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace karv::csv {

// The longest field read: ten times a description at its widest in UTF-8. A longer one
// is a fault of its row, so that no field grows with the text.
constexpr size_t kMaxFieldBytes = 4096;
// The most fields of a row kept: empty fields after them are passed over, any other is
// a fault of its row.
constexpr size_t kMaxFields = 256;

struct Row {
  // 1 for the first row, as a spreadsheet counts them: empty lines count, line ends
  // inside a quoted field do not.
  int number = 0;
  std::vector<std::string> fields;
};

// The records of a CSV text one at a time, so that a large text is never held twice.
class RowReader {
 public:
  enum class Result { Row, Fault, End };
  explicit RowReader(std::string_view text, char separator = ',');
  // The next record. Fault: row.number is the row and error says what is wrong with it
  // (a field longer than kMaxFieldBytes included);
  // the reader goes on after the line of the fault (after a quoted field that is never
  // closed there is nothing more).
  Result Next(Row& row, std::string& error);

 private:
  bool ReadField(std::string& field, std::string& error);
  void SkipLine();
  std::string_view text_;
  size_t i_ = 0;
  int number_ = 1;
  char separator_;
};

// The rows of the text; false with the row and the reason of its first fault when it
// is no CSV.
bool ReadRows(std::string_view text, std::vector<Row>& rows, int& badRow, std::string& error);

// One record: each field quoted when it holds a comma, a quote, CR or LF, or blanks
// at either end; ended by CR LF.
std::string WriteRow(const std::vector<std::string>& fields);

}  // namespace karv::csv
