/*
 * Splits CSV text into records of fields and joins fields into a record. RowReader moves one
 * index, i_, through a view of the text, which must outlive the reader. Next steps over empty
 * lines, has ReadField read one field at a time, and consumes the separator or line end at which
 * ReadField stops. After a fault the reader stands past the faulty line, so a caller may go on,
 * while ReadRows gives up at the first fault.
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

RowReader::RowReader(std::string_view text, char separator) : text_(text), separator_(separator) {
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) i_ = kByteOrderMark.size();
}

void RowReader::SkipLine() {
  while (i_ < text_.size() && !IsLineEnd(text_[i_])) ++i_;
}

bool RowReader::ReadField(std::string& field, std::string& error) {
  field.clear();
  // Past kMaxFieldBytes the field is read to its end but no longer kept.
  const auto keep = [&field](char c) {
    // Lets the field reach 4097 bytes: the one byte over the limit is what the length check at the
    // end recognizes.
    if (field.size() <= kMaxFieldBytes) field += c;
  };
  if (i_ < text_.size() && text_[i_] == '"') {
    ++i_;
    for (;;) {
      if (i_ == text_.size()) {
        error = "a quoted field is not closed";
        return false;
      }
      if (text_[i_] == '"') {
        // Two quotes in a row stand for one and do not end the field: "a""b" reads as a"b.
        if (i_ + 1 < text_.size() && text_[i_ + 1] == '"') {
          keep('"');
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      keep(text_[i_++]);  // line ends too: a spreadsheet row may hold them
    }
    if (i_ < text_.size() && text_[i_] != separator_ && !IsLineEnd(text_[i_])) {
      error = "text after a closing quote";
      return false;
    }
  } else {
    while (i_ < text_.size() && text_[i_] != separator_ && !IsLineEnd(text_[i_])) {
      if (text_[i_] == '"') {
        error = "a quote inside a field that does not start with one";
        return false;
      }
      keep(text_[i_++]);
    }
  }
  if (field.size() > kMaxFieldBytes) {
    error = "a field longer than " + std::to_string(kMaxFieldBytes) + " bytes";
    return false;
  }
  return true;
}

RowReader::Result RowReader::Next(Row& row, std::string& error) {
  while (i_ < text_.size() && IsLineEnd(text_[i_])) {  // empty lines
    i_ = SkipLineEnd(text_, i_);
    ++number_;
  }
  if (i_ >= text_.size()) return Result::End;
  row.number = number_;
  size_t count = 0;
  bool good = true;
  std::string beyond;  // a field past kMaxFields
  for (;;) {           // one field, then a separator or the end of the record
    // Strings left in row by an earlier call are reused; ReadField clears them first.
    if (count < kMaxFields && row.fields.size() <= count) row.fields.emplace_back();
    std::string& field = count < kMaxFields ? row.fields[count++] : beyond;
    if (!ReadField(field, error)) {
      good = false;
      SkipLine();
      break;
    }
    // An empty field past the limit leaves beyond empty and is let through, so trailing separators
    // alone are no fault.
    if (!beyond.empty()) {
      error = "more than " + std::to_string(kMaxFields) + " fields";
      good = false;
      SkipLine();
      break;
    }
    // A separator promises another field, even at the end of the text: "a," gives "a" and an empty
    // field.
    if (i_ < text_.size() && text_[i_] == separator_) {
      ++i_;
      continue;
    }
    break;
  }
  // Drops the fields a longer earlier record left in row.
  row.fields.resize(count);
  // A fault ends up here too: SkipLine stops in front of the line end, which is consumed now.
  if (i_ < text_.size()) i_ = SkipLineEnd(text_, i_);
  ++number_;
  return good ? Result::Row : Result::Fault;
}

bool ReadRows(std::string_view text, std::vector<Row>& rows, int& badRow, std::string& error) {
  rows.clear();
  RowReader reader(text);
  Row row;
  for (;;) {
    switch (reader.Next(row, error)) {
      case RowReader::Result::End: return true;
      // The rows before the fault stay in rows.
      case RowReader::Result::Fault: badRow = row.number; return false;
      case RowReader::Result::Row: rows.push_back(row); break;
    }
  }
}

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
