#include "reconfig/numeric_settings.h"

#include <array>
#include <cctype>

#include "platform/text/text.h"

namespace karv {

namespace {

// The number a text starts with (sign, digits, a decimal point); 0 when it starts with
// none, so an empty text counts 0. Text after the number is ignored.
double NumericValue(std::string_view text) {
  const std::string s = TrimBlanks(text);
  size_t i = 0;
  double sign = 1;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) sign = s[i++] == '-' ? -1 : 1;
  double value = 0, scale = 0;
  for (; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isdigit(c)) {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return sign * value;
}

struct NumericField {
  int entry;
  int row;
  int width;
  int mask;
  bool wipeFirst;  // the starting numbers are wiped with dashes before the new value
  std::string (*correct)(std::string_view);
  const char* hint;
};

constexpr int kValueCol = 60, kHintRow = 22;

// clang-format off
const std::array<NumericField, 5> kFields{{
    {kFirstCustomerIdEntry, 8,  7, charclass::Digits, true,  CorrectStartingNumber,
     "Enter Any Number From Three (3) To Nine Million (9,000,000)"},
    {kFirstInvoiceIdEntry,  10, 7, charclass::Digits, true,  CorrectStartingNumber,
     "Enter Any Number From Three (3) To Nine Million (9,000,000)"},
    {kInvoiceCopiesEntry,   12, 1, charclass::Digits, false, CorrectCopies,
     "(Enter The Number Of Copies Needed For Printed Invoices)"},
    {kCurrencySymbolEntry,  14, 1, charclass::All,    false, CorrectCurrency,
     "(Enter Symbol For Your Currency Or '?' For NO SYMBOL)"},
    {kFractionSymbolEntry,  16, 1, charclass::All,    false, CorrectFraction,
     "(Enter Your Monetary Fraction Designator eg: 1,234.56  1.234,56)"},
}};
// clang-format on

// The stored value as its field shows it: without trailing blanks (the copies without
// leading ones too) and never longer than the field, whatever ZMR.CNF held.
std::string Shown(const Reconfig& rc, const NumericField& f) {
  const std::string& value = rc.Settings[f.entry];
  const std::string text = f.entry == kInvoiceCopiesEntry ? TrimBlanks(value) : TrimRight(value);
  return text.substr(0, static_cast<size_t>(f.width));
}

void ClearHintRow(Reconfig& rc) {
  FastPrint(rc, std::string(75, ' '), kHintRow, 3, attr::GreyOnBlue);
}

void DrawScreen(Reconfig& rc) {
  NewScreen(rc);
  StatusBar(rc);
  DrawBox(rc, 2, 20, 4, 61, attr::CyanFrame, attr::White);
  ShowText(rc, "SET STARTING NUMBERS & COPIES", 3, 25, attr::White);
  DrawBox(rc, 6, 7, 18, 75, attr::CyanFrame, attr::White);
  // The dashes end each label; the value field starts on the first dash, column 60.
  // The three money symbols are CP437 156 (pound), 159 (florin) and 157 (yen).
  ShowText(rc, "Enter 'STARTING' Customer ID Number.....:   -------", 8, 16, attr::Yellow);
  ShowText(rc, "Enter 'STARTING' Invoice Number.........:   -------", 10, 16, attr::Yellow);
  ShowText(rc, "Print How Many Copies Of Each Invoice?..:   -", 12, 16, attr::Yellow);
  ShowText(rc, "Enter Money Symbol ($ \x9c \x9f \x9d) ...........:   -", 14, 16, attr::Yellow);
  ShowText(rc, "Money Fraction Symbol (Comma/Decimal) ..:   -", 16, 16, attr::Yellow);

  for (const NumericField& f : kFields) ShowText(rc, Shown(rc, f), f.row, kValueCol, attr::White);
}

// Edits one field and stores its corrected value.
void EditNumericField(Reconfig& rc, const NumericField& f, bool clearHint) {
  if (clearHint) ClearHintRow(rc);
  ShowText(rc, f.hint, kHintRow, 0, attr::GreyOnBlue);

  std::string value(TrimRight(rc.Settings[f.entry]));
  const std::string shown = value.substr(0, static_cast<size_t>(f.width));
  InputField(rc, value, f.width, f.row, kValueCol, f.mask, false, attr::White);
  // A value longer than its field, left as it was shown, is corrected as it is stored.
  if (value == shown) value = TrimRight(rc.Settings[f.entry]);
  std::string& entry = rc.Settings[f.entry];
  entry = f.correct(TrimBlanks(value));
  if (f.wipeFirst) FastPrint(rc, "-------", f.row, kValueCol, attr::Yellow);
  FastPrint(rc, entry.substr(0, static_cast<size_t>(f.width)), f.row, kValueCol, attr::White);
}

}  // namespace

std::string CorrectStartingNumber(std::string_view text) {
  const double v = NumericValue(text);
  if (v < 3) return "3";
  if (v > 9000000) return "9000000";
  return std::string(text);
}

std::string CorrectCopies(std::string_view text) {
  return NumericValue(text) < 1 ? "1" : std::string(text);
}

std::string CorrectCurrency(std::string_view text) {
  return text.empty() ? "$" : std::string(text);
}

std::string CorrectFraction(std::string_view text) {
  return text == "," ? "," : ".";
}

void NumericSettings(Reconfig& rc) {
  DrawScreen(rc);
  size_t i = 0;
  while (i < kFields.size()) {
    EditNumericField(rc, kFields[i], i != 0);
    const int key = rc.LastKey;
    if (key == lastkey::F1 || key == lastkey::F10) return;
    if (key == lastkey::Up) {
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
  ClearHintRow(rc);
  // The key that ended the last field is what the caller sees, not the one that
  // closes the box.
  const int lastKey = rc.LastKey;
  PressAnyKeyBox(rc, kHintRow);
  rc.LastKey = lastKey;
}

}  // namespace karv
