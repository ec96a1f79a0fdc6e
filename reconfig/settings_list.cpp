/*
 * Prints the current settings on LPT1 as two pages of labelled lines. The user is asked to ready
 * the printer, SetupPrinter then chooses the control codes, and only after that are the pages
 * sent, since both use those codes. The pages read the settings table and change nothing in it.
 * Each line goes out through PrintLine, and each page ends with EjectPage.
 */
#include "reconfig/settings_list.h"

#include <string>

#include "platform/text/text.h"
#include "reconfig/printer_setup.h"

namespace karv {

namespace {

// Five blanks and 70 dashes make 75 columns; the five blanks are the left margin of the labels
// too.
const std::string kDashLine = "     " + std::string(70, '-');
constexpr const char* kHeadingLine =
    "     NAME OF SETTING                         :     CURRENT SETTING";

// The system date as month-day-year, whatever the configured date format.
std::string TodayLine(Reconfig& rc) {
  const DateTime now = rc.machine.clock.Now();
  std::string year = std::to_string(now.year);
  // Pads the year to four digits, so 87 would print as 0087.
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return std::string(9, ' ') + "LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) " +
         TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + year;
}

// A blank filler would be invisible on paper, so it is named in words. Anything else is returned
// untrimmed.
std::string FillerOrBlank(const std::string& s) {
  return TrimRight(s).empty() ? "BLANK SPACE" : s;
}

void Heading(Reconfig& rc) {
  PrintLine(rc, kDashLine);
  PrintLine(rc, kHeadingLine);
  PrintLine(rc, kDashLine);
  PrintLine(rc, "");
}

// Labels of 47 characters ("#10" has one dot fewer than "#1").
std::string Numbered(const char* label, int n, int width) {
  std::string s = "     " + std::string(label) + std::to_string(n) + " ";
  // Dots fill up to width - 2 and ": " takes the last two. For category 1 the text has 22
  // characters, 23 dots bring it to 45 and the colon and blank to 47; "#10" gets 22 dots. A label
  // longer than that would be cut here.
  s.resize(static_cast<size_t>(width) - 2, '.');
  return s + ": ";
}

// The first line carries the pitch code, so SetupPrinter must have run. For a printer kind it does
// not know, the codes are whatever they were before, possibly empty, and the line is then just a
// line end.
void PageOne(Reconfig& rc) {
  const SettingsTable& S = rc.Settings;
  PrintLine(rc, rc.Codes.NormalPitch);
  PrintLine(rc, "");
  PrintLine(rc, TodayLine(rc));
  PrintLine(rc, "");
  Heading(rc);
  for (int n = 1; n <= kCategories; ++n)
    PrintLine(rc, Numbered("SALE CATEGORY #", n, 47) + TrimRight(S[CategoryNameEntry(n)]));
  PrintLine(rc, "");
  PrintLine(rc,
            "     STARTING CUSTOMER ID NUMBER ............: " + TrimLeft(S[kFirstCustomerIdEntry]));
  PrintLine(rc,
            "     STARTING INVOICE ID NUMBER .............: " + TrimLeft(S[kFirstInvoiceIdEntry]));
  PrintLine(rc, "     COPIES OF PRINTED INVOICES .............: " + S[kInvoiceCopiesEntry]);
  PrintLine(rc, "");
  for (int n = 1; n <= kCategories; ++n) {
    // "#1.." to "#9..", then "#10." to "#12.": 48 characters.
    std::string label = "     PRIMARY SALES TAX % ON SALE CATEGORY #" + std::to_string(n);
    // Built by hand because these labels have no blank before the dots and are one character wider
    // than Numbered makes them: 44 characters and two dots for "#1", 45 and one dot for "#10".
    label.resize(46, '.');
    PrintLine(rc, label + ": " + TrimRight(S[PrimaryRateEntry(n)]));
  }
  PrintLine(rc, "     PRIMARY SALES TAX % ON SECONDARY TAX.....: " +
                    TrimRight(S[kPrimaryOnSecondaryRateEntry]));
  PrintLine(rc, "");
  for (int n = 1; n <= kTermsChoices; ++n)
    PrintLine(rc, Numbered("TERMS & CONDITIONS #", n, 47) + S[TermsEntry(n)]);
  PrintLine(rc, "");
  PrintLine(rc, "     PRINTED OUTPUT WILL BE SENT TO..........: " + S[kOutputDestinationEntry]);
  PrintLine(rc, "     HORIZONTAL LINE CHARACTER ..............: " + S[kHeadingLineCharEntry]);
  PrintLine(rc,
            "     LEFT FILLER CHARACTER ..................: " + FillerOrBlank(S[kLeftFillerEntry]));
  PrintLine(
      rc, "     RIGHT FILLER CHARACTER .................: " + FillerOrBlank(S[kRightFillerEntry]));
  EjectPage(rc);
}

// Repeats the column heading but neither the title line nor the pitch code, so it relies on
// PageOne having been sent first.
void PageTwo(Reconfig& rc) {
  const SettingsTable& S = rc.Settings;
  Heading(rc);
  PrintLine(rc, "     USE KARV PLUS(+) LETTERHEADS (Yes/No)...: " + S[kLetterheadEntry]);
  PrintLine(rc, "     USE DOUBLE WIDE PRINT ON PAGE HEADINGS..: " + S[kDoubleWideEntry]);
  PrintLine(rc, "     STARTING LINE# - FOR PRINTED INVOICE ...: " + S[kStartingLineEntry]);
  PrintLine(rc, "     AUTO-CENTER THE 5 INVOICE COMMENT LINES.: " + S[kCenterCommentsEntry]);
  PrintLine(rc, "     PRINT CUSTOMER's TELEPHONE ON INVOICES..: " + S[kPrintTelephoneEntry]);
  PrintLine(rc, "     ADDRESS TAB POSITION - WINDOW ENVELOPES.: " + S[kAddressTabEntry]);
  PrintLine(rc, "");
  PrintLine(rc, "     FORMFEEDS (Use A Simulated FormFeed?)...: " + S[kSimulatedFormFeedEntry]);
  PrintLine(rc, "     LENGTH OF PRINTED PAGE IN LINESPACES....: " + S[kPageLengthEntry]);
  PrintLine(rc, "");
  PrintLine(rc, std::string(18, ' ') + "*** LAST LINE TO BE PRINTED ON INVOICE ***");
  // Printed without a label or margin, as the text may need the full width of the paper.
  PrintLine(rc, S[kLastInvoiceLineEntry]);
  PrintLine(rc, "");
  for (int n = 1; n <= kPageTextLines; ++n)
    PrintLine(rc, "     HEADING LINE #" + std::to_string(n) + " ....: " + S[HeadingLineEntry(n)]);
  PrintLine(rc, "");
  // One dot more than the heading labels, since FOOTER is a letter shorter than HEADING; the
  // colons stay in one column.
  for (int n = 1; n <= kPageTextLines; ++n)
    PrintLine(rc, "     FOOTER LINE #" + std::to_string(n) + " .....: " + S[FooterLineEntry(n)]);
  PrintLine(rc, "");
  // The pound and yen signs are CP437 156 and 157.
  PrintLine(rc, "     CURRENCY SYMBOL.....: " + S[kCurrencySymbolEntry] +
                    "   ($, \x9c, \x9d, Etc.    ? = No Symbol)");
  PrintLine(rc, "     FRACTION SYMBOL.....: " + S[kFractionSymbolEntry] +
                    "   (Dec/Comma = 1,111.11 or 1.111,11)");
  PrintLine(rc, "");
  PrintLine(rc, "     DATE FORMAT.........: " + S[kDateFormatEntry] +
                    "   (YY/MM/DD, DD/MM/YY, MM/DD/YY)");
  PrintLine(rc,
            "     12 OR 24 HOUR CLOCK.: " + S[kClockFormatEntry] + "   (eg:  1:16pm  OR  13:16)");
  EjectPage(rc);
}

}  // namespace

void PrintSettingsList(Reconfig& rc) {
  BeepShort(rc);
  MessageBar(rc, " HIT 'ENTER' WHEN PRINTER IS READY...");
  // Only Enter is taken, but Esc and the other exit keys end the wait too: the list is
  // printed whatever ended it.
  GetChoice(rc, "\r");
  MessageBar(rc, " PRINTING CURRENT PROGRAM SETTINGS");
  rc.console().Cursor().visible = false;
  // False comes only from a laser printer whose wait was given up, and at this point no line of
  // the list has been sent. The other kinds return true without a test of the port.
  if (!SetupPrinter(rc)) {
    ShowNotPrinted(rc, "The printer was not ready.", 12);
    return;
  }
  PageOne(rc);
  PageTwo(rc);
  // Comes after both pages, so that they end as one print job.
  FinishPrintJob(rc, rc.Printer, 12);
}

}  // namespace karv
