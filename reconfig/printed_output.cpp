/*
 * Runs a letter-driven menu of print settings, where a letter either changes a value in place or
 * opens a screen of its own. The handlers write straight into rc.Settings, so a change holds as
 * soon as it is made and there is no step that undoes it. After each prompt rc.LastKey tells how
 * the input ended, and rc.Answer is used as a choice only once that key is Accepted. Handlers that
 * repaint their own row let the loop skip the redraw; after the others the whole menu is drawn
 * again.
 */
#include "reconfig/printed_output.h"

#include <string>

#include "platform/text/text.h"

namespace karv {

namespace {

constexpr int kValueCol = 69;
constexpr int kPromptRow = 16;
// Has to match the row of PRINT REDIRECT in kRows, because ShowRedirect paints the value
// separately from the table's label.
constexpr int kRedirectRow = 13;
// A value from a hand-edited ZMR.CNF is cut to its place: columns 69 to 75, inside the
// box; and the destination to the dots' 15 columns, 56 to 70.
constexpr size_t kValueWidth = 7, kRedirectWidth = 15;

// The blank after NO makes both texts three characters wide; without it, NO painted over YES would
// read NOS.
std::string YesNo(bool yes) {
  return yes ? "YES" : "NO ";
}

// Some rows show a setting as stored, others what it means.
std::string EnvelopeShown(const Reconfig& rc) {
  // This compares text, not numbers. "1", which EnvelopeScreen stores for mailing labels, gives
  // NO, as does an empty entry, while "12" or "5" sorts after "1" and gives YES.
  return YesNo(rc.Settings[kAddressTabEntry] > "1");
}
std::string GraphicsShown(const Reconfig& rc) {
  const std::string& line = rc.Settings[kHeadingLineCharEntry];
  // The cast matters where char is signed: 196 would otherwise be negative and fail the test. With
  // it, a line character of 196 shows YES and '-' (45) shows NO.
  return YesNo(!line.empty() && static_cast<uint8_t>(line[0]) > 128);
}
std::string LetterheadShown(const Reconfig& rc) {
  // The sense is reversed: a stored "YES" means the program prints the letterhead itself, so
  // pre-printed stationery is NO. Any other content, even an empty entry, shows YES.
  return YesNo(rc.Settings[kLetterheadEntry] != "YES");
}

// A row with entry 0 and no shown function gets only its label from the drawing loop. Since 0
// means "none", a setting numbered 0 could not be displayed through entry.
struct MenuRow {
  int row;
  const char* tag;
  const char* description;
  int entry;                                 // shown as stored; 0: see shown
  std::string (*shown)(const Reconfig& rc);  // or nothing
};

// clang-format off
const MenuRow kRows[] = {
    {6,  "COMMENT LINES -", "CENTER The Top 5 Invoice 'COMMENT' Lines.   ", kCenterCommentsEntry, nullptr},
    {7,  "DOUBLE WIDE ---", "Use Double-Wide Print In Page Headings...   ", kDoubleWideEntry, nullptr},
    {8,  "ENVELOPE ------", "Use Window Envelopes On Invoice/Statemts.   ", 0,  EnvelopeShown},
    {9,  "GRAPHICS ------", "Use Graphic Characters In Page Headings..   ", 0,  GraphicsShown},
    {10, "BOTTOM LINE ---", "Change Last Line On Invoice..............   ", 0,  nullptr},
    {11, "LETTERHEAD ----", "Use Pre-Printed Letterhead Stationery....   ", 0,  LetterheadShown},
    {12, "TELEPHONE -----", "Print Customer's Telephone On Invoices...   ", kPrintTelephoneEntry, nullptr},
    {13, "PRINT REDIRECT-", "Printed Output Will Be Sent To:..........   ", 0,  nullptr},
    {14, "FORMFEED ------", "Use 'Simulated' Formfeed To Eject Page...   ", kSimulatedFormFeedEntry, nullptr},
};
// clang-format on

void ShowRedirect(Reconfig& rc) {
  const std::string dest = rc.Settings[kOutputDestinationEntry].substr(0, kRedirectWidth);
  FastPrint(rc, std::string(15, '.'), kRedirectRow, 56, attr::Grey);
  // Right-aligns the text so that it ends in column 70, over dots painted first to wipe a longer
  // old value. DISK FILES has 10 characters and starts at column 61.
  FastPrint(rc, dest, kRedirectRow, 71 - static_cast<int>(dest.size()), attr::White);
}

void DrawMenu(Reconfig& rc) {
  rc.Answer.clear();
  NewScreen(rc);
  StatusBar(rc);
  DrawBox(rc, 2, 4, 18, 77, attr::CyanFrame, attr::White);
  ShowText(rc, "TYPES OF PRINTED OUTPUT" + std::string(34, ' ') + "SETTINGS", 4, 8, attr::White);
  for (const MenuRow& r : kRows) {
    FastPrint(rc, r.tag, r.row, 8, attr::Yellow);
    FastPrint(rc, r.description, r.row, 25, attr::Grey);
    if (r.entry)
      FastPrint(rc, rc.Settings[r.entry].substr(0, kValueWidth), r.row, kValueCol, attr::White);
    if (r.shown) FastPrint(rc, r.shown(rc), r.row, kValueCol, attr::White);
  }
  ShowRedirect(rc);
}

// "NO" and "YES" swap in place; an empty entry first becomes emptyAs. False when the
// entry holds anything else (the menu is then drawn again).
bool Toggle(Reconfig& rc, int entry, int row, const char* emptyAs) {
  std::string& s = rc.Settings[entry];
  // The default is filled in before the swap, so the first press on an empty entry already gives
  // the opposite: emptyAs "NO" ends as "YES".
  if (s.empty()) s = emptyAs;
  if (s == "NO") {
    s = "YES";
  } else if (s == "YES") {
    s = "NO";
  } else {
    return false;
  }
  // The row comes from the caller and must be the one the setting has in kRows, or the new value
  // lands beside another label.
  FastPrint(rc, YesNo(s == "YES"), row, kValueCol, attr::White);
  return true;
}

// Empty or PRINTER LPT1 -> PRINTER LPT2 -> DISK FILES -> PRINTER LPT1; anything else stays.
void CycleRedirect(Reconfig& rc) {
  std::string& s = rc.Settings[kOutputDestinationEntry];
  if (s.empty() || s == "DISK FILES") {
    s = "PRINTER LPT1";
  } else if (s == "PRINTER LPT1") {
    s = "PRINTER LPT2";
  } else if (s == "PRINTER LPT2") {
    s = "DISK FILES";
  }
  // Repainted even when the destination was not recognised and stayed as it was, so the caller
  // never needs a redraw for this letter.
  ShowRedirect(rc);
}

// The value of a field of digits; an empty field is 0.
int DigitsValue(const std::string& text) {
  int v = 0;
  for (char c : text)
    if (c >= '0' && c <= '9' && v < 1000) v = v * 10 + (c - '0');
  return v;
}

// Draws its box over the menu without clearing the screen first, so the menu must be drawn again
// afterwards; FormFeed returns false to bring that about.
void PageLengthScreen(Reconfig& rc) {
  DrawBox(rc, 2, 4, 20, 77, attr::CyanFrame, attr::White);
  ShowText(rc, "SIMULATED FORMFEED", 5, 13, attr::Blinking);
  ShowText(rc, "For Use ONLY With 'Not So Compatible' Dot Matrix Printers", 7, 0, attr::White);
  ShowText(rc, "NOTE: A Full 11\" Page = 66 Lines. But Some Printers Reduce That ", 9, 8,
           attr::Grey);
  ShowText(rc, "Number By Adding Automatic Top/Bottom Margins, Page Breaks, etc.. ", 10, 8,
           attr::Grey);
  ShowText(rc, "Check Your Printer Manual On How To Eliminate Or Change Those", 11, 8, attr::Grey);
  ShowText(rc, "Options Before Changing This '66 Lines Per Page' (Normal) Setting.", 12, 8,
           attr::Grey);
  // Editing a copy keeps the stored length intact until a number from 60 to 66 is entered. The
  // loop has no other way out: "6" beeps and empties the field, "66" is stored as typed.
  std::string text = rc.Settings[kPageLengthEntry];
  for (;;) {
    ShowText(rc, "Select The Length Of Your Printed Page: (60 to 66):", 15, 0, attr::White, 1);
    // Every exit key submits the field, Esc and the function keys too.
    InputField(rc, text, 2, 15, 66, charclass::Digits, false, attr::Yellow);
    const int v = DigitsValue(text);
    if (v >= 60 && v <= 66) {
      rc.Settings[kPageLengthEntry] = text;
      return;
    }
    BeepShort(rc);
    text.clear();
  }
}

// F: "YES" goes to "NO" in place; "NO" goes to "YES" and asks for the page length.
// True when the prompt is asked again without drawing the menu.
bool FormFeed(Reconfig& rc) {
  std::string& s = rc.Settings[kSimulatedFormFeedEntry];
  if (s.empty()) s = "NO";
  // Toggle is certain to succeed here, as the entry is exactly "YES", so the result is true and
  // the menu stays on screen.
  if (s == "YES") return Toggle(rc, kSimulatedFormFeedEntry, 14, "NO");
  if (s == "NO") {
    // Switched on before the length is asked for, which is sound because PageLengthScreen returns
    // only with a valid length. An entry that is neither YES nor NO is left alone and the menu is
    // redrawn.
    s = "YES";
    PageLengthScreen(rc);
  }
  return false;
}

void SubScreen(Reconfig& rc) {
  NewScreen(rc);
  StatusBar(rc);
}

// One entry holds both answers: "1" for mailing labels, or the column at which the address is
// printed for window envelopes. Leaving the A/B prompt with a key other than Accepted changes
// nothing.
void EnvelopeScreen(Reconfig& rc) {
  SubScreen(rc);
  DrawBox(rc, 2, 4, 23, 77, attr::CyanFrame, attr::White);
  ShowText(rc, "USE WINDOW ENVELOPES OR MAILING LABELS", 4, 0, attr::White);
  ShowCentredLines(rc,
                   {"KARV offers the ability to use Mailing Labels or Window Envelopes",
                    "for mailing out your Invoices, Customer Statements, and Reports. "},
                   6, attr::Yellow);
  ShowCentredLines(rc,
                   {"With Window Envelopes, the Customer's Address  must be positioned",
                    "on the KARV form  in such a manner that  (when the form is folded",
                    "properly) the address will show through the envelope's window.   "},
                   9, attr::Yellow);
  ShowCentredLines(rc,
                   {"This routine allows you to set the Left/Right, or TAB position of",
                    "where the Address will be printed on the various forms. This will",
                    "allow KARV to be used with many different styles of Envelopes.   "},
                   13, attr::Yellow);
  ShowCentredLines(
      rc,
      {"A - Use Window Envelopes For Mailing Forms", "B - Use Mailing Labels For Mailing Forms  "},
      17, attr::White);
  ShowText(rc, "MAKE YOUR SELECTION - (A/B): ", 20, 0, attr::White, 1);
  GetChoice(rc, "AB");
  if (rc.LastKey != lastkey::Accepted) return;
  if (rc.Answer == "B") {
    rc.Settings[kAddressTabEntry] = "1";
    return;
  }
  for (;;) {
    ShowText(rc, "Enter TAB Position For Address - (1 to 45): ", 21, 0, attr::White, 1);
    std::string text;
    InputField(rc, text, 2, 21, 63, charclass::Digits, false, attr::White);
    // DigitsValue gives 0 for a blank field and for a typed 0 alike, so the blank is caught first
    // and counts as 1, while 0 is refused.
    const int v = TrimBlanks(text).empty() ? 1 : DigitsValue(text);
    if (v >= 1 && v <= 45) {
      // Storing the number rather than the typed text drops leading zeros. EnvelopeShown depends
      // on that: "05" would sort before "1" and show NO, but "5" shows YES.
      rc.Settings[kAddressTabEntry] = std::to_string(v);
      return;
    }
    BeepShort(rc);
  }
}

// One selectable style. Sets A to C have a line character above 128, which GraphicsShown reports
// as YES; D, E, F and X use '-' or '=' and are reported as NO.
struct Charset {
  char letter;
  char line, left, right;  // the heading line and filler entries
};
constexpr Charset kCharsets[] = {
    {'A', char(196), char(177), char(177)},
    {'B', char(196), char(219), char(219)},
    {'C', char(196), char(240), char(240)},
    {'D', '-', ':', ':'},
    {'E', '-', '<', '>'},
    {'F', '-', '|', '|'},
    {'X', '=', ' ', ' '},
};

void CharsetSelection(Reconfig& rc) {
  SubScreen(rc);
  DrawBox(rc, 2, 10, 7, 70, attr::CyanFrame, attr::White);
  ShowCentredLines(rc,
                   {"PRINT USING GRAPHIC CHARACTERS - A, B, or C",
                    "PRINT USING 'TEXT'  CHARACTERS - D, E, or F"},
                   3, attr::Yellow);
  ShowText(rc, "PRINT BLANK LINES IN HEADING --- X", 5, 18, attr::Yellow);
  DrawBox(rc, 9, 1, 23, 80, attr::BlackOnGrey, attr::BlackOnGrey);
  auto sample = [&](int row, const std::string& left, const std::string& right) {
    ShowText(rc, left + std::string(10, ' ') + right, row, 0, attr::BlackOnGrey);
  };
  const std::string plain = "    ", line(28, char(196)), dashes(28, '-');
  ShowText(rc, "    GRAPHICS" + std::string(32, ' ') + "NORMAL TEXT", 10, 0, attr::BlackOnGrey);
  // Draws the rules in pairs on rows 12 and 14, 16 and 18, 20 and 22, leaving rows 13, 17 and 21
  // free for the filler samples between them.
  for (int row = 12; row <= 22; row += 2) sample(row, plain + line, plain + dashes);
  sample(13, "A - " + std::string(28, char(177)), "D - " + std::string(28, ':'));
  sample(17, "B - " + std::string(28, char(219)),
         "E - " + std::string(14, '<') + std::string(14, '>'));
  sample(21, "C - " + std::string(28, char(240)), "F - " + std::string(28, '|'));
  ShowText(rc, "MAKE YOUR SELECTION (A/B/C/D/E/F/X): ", 6, 0, attr::White, 1);
  GetChoice(rc, "ABCDEFX");
  if (rc.LastKey != lastkey::Accepted) return;
  for (const Charset& c : kCharsets) {
    if (rc.Answer[0] != c.letter) continue;
    // The three entries are written together so that the line and its fillers always come from the
    // same set. Choosing E stores '-', '<' and '>'.
    rc.Settings[kHeadingLineCharEntry] = std::string(1, c.line);
    rc.Settings[kLeftFillerEntry] = std::string(1, c.left);
    rc.Settings[kRightFillerEntry] = std::string(1, c.right);
  }
}

void GraphicsScreens(Reconfig& rc) {
  SubScreen(rc);
  DrawBox(rc, 2, 3, 17, 78, attr::CyanFrame, attr::White);
  ShowText(rc, "SET UP 'ZMR.EXE' TO USE GRAPHIC OR TEXT CHARACTERS", 3, 15, attr::White);
  const struct {
    int row;
    const char* text;
  } lines[] = {
      {5, "This routine will configure ZMR.EXE for printouts with Extended"},
      {6, "Graphic characters or with Non-Graphic (Text) characters."},
      {8, "WARNING: Some Printers/Computers are NOT capable of printing"},
      {9, "Graphic Characters. If you choose one of the Graphic Character"},
      {10, "selections, and afterwards ZMR.EXE won't run or print properly,"},
      {11, "then come back to here and choose a 'TEXT' selection."},
      {13, "ZMR.EXE's default setting is to print using 'TEXT' Characters."},
      {14, "To reset ZMR.EXE to ALL original defaults, simply select the"},
      {15, "'RESET TO DEFAULT SETTINGS' choice on the Main Menu."},
  };
  for (const auto& l : lines) ShowText(rc, l.text, l.row, 9, attr::Yellow);
  MessageBar(rc, " CONTINUE OR QUIT (C/Q): ");
  GetChoice(rc, "CQ");
  // Only an accepted C goes on to the selection; Q or a function key returns with the settings
  // untouched.
  if (rc.LastKey == lastkey::Accepted && rc.Answer == "C") CharsetSelection(rc);
}

void LetterheadScreen(Reconfig& rc) {
  SubScreen(rc);
  DrawBox(rc, 2, 5, 23, 75, attr::CyanFrame, attr::White);
  ShowText(rc, "USE PLAIN PAPER OR PRINTED STATIONERY", 4, 0, attr::White);
  ShowCentredLines(rc,
                   {"KARV PLUS(+) gives the ability to print Invoices & Statements on",
                    "ordinary  8.5 x 11  continous form computer paper, upon which it",
                    "creates a kind of Letterhead containing your return address.    "},
                   6, attr::Yellow);
  ShowCentredLines(rc,
                   {"But it also has the ability to skip printing the Letterhead and ",
                    "allow the use of Pre-Printed User's Stationery for the printing ",
                    "of Invoices and Statements (providing the Pre-Printed Letterhead",
                    "is completely contained within the top 15 lines of a page).     "},
                   10, attr::Yellow);
  ShowCentredLines(rc,
                   {"A - Use Blank Unprinted Paper for Invoices & Statements ",
                    "B - Use Pre-Printed Stationery for Invoices & Statements"},
                   15, attr::White);
  ShowText(rc, "MAKE YOUR SELECTION - (A/B): ", 18, 0, attr::Yellow, 1);
  GetChoice(rc, "AB");
  if (rc.LastKey != lastkey::Accepted) return;
  if (rc.Answer == "A") {
    rc.Settings[kLetterheadEntry] = "YES";
    // Plain paper needs no lines skipped, so the starting line goes back to 0, a value the
    // stationery prompt below does not accept.
    rc.Settings[kStartingLineEntry] = "0";
    return;
  }
  // Stored with a trailing blank, so code that reads this entry should not compare it with "NO".
  // LetterheadShown tests only for "YES" and is unaffected.
  rc.Settings[kLetterheadEntry] = "NO ";
  for (;;) {
    ShowText(rc, "BEGIN PRINTING HOW MANY LINES DOWN FROM TOP OF PAGE?", 20, 0, attr::Yellow);
    ShowText(rc, "Make Your Selection (1 to 15): ", 21, 0, attr::White, 1);
    // A reference, so the field edits the setting itself. It is emptied on each round, which means
    // the former value is gone as soon as the question appears, and the loop ends only with 1 to
    // 15.
    std::string& line = rc.Settings[kStartingLineEntry];
    line.clear();
    InputField(rc, line, 2, 21, 57, charclass::Digits, false, attr::White);
    line = TrimBlanks(line);
    const int v = DigitsValue(line);
    if (!line.empty() && v >= 1 && v <= 15) return;
    BeepShort(rc);
  }
}

void LastLineScreen(Reconfig& rc) {
  SubScreen(rc);
  DrawBox(rc, 2, 10, 4, 70, attr::CyanFrame, attr::White);
  ShowText(rc, "CUSTOMIZED 'LAST PRINTED LINE' ON INVOICE", 3, 0, attr::White);
  DrawBox(rc, 6, 5, 17, 75, attr::CyanFrame, attr::White);
  ShowCentredLines(rc,
                   {"This routine allows you to change the last printed line on",
                    "each invoice to whatever you wish to have printed there.  "},
                   8, attr::Yellow);
  ShowCentredLines(rc,
                   {"Your entry will appear on the invoice EXACTLY as you enter",
                    "it below (no auto-centering). To erase the entire entry,  ",
                    "use the Repeat Backspace, or hit 'Home' and then use the  ",
                    "Delete Key. Erasing the entire entry will print a 'Blank' ",
                    "line on the invoice in place of the entry.                "},
                   11, attr::Yellow);
  std::string& line = rc.Settings[kLastInvoiceLineEntry];
  InputField(rc, line, 79, 20, 1, charclass::All, false, attr::Yellow);
  // Only trailing blanks go. Leading ones are the user's own way of placing the text, since the
  // line is printed without centering.
  line = TrimRight(line);
}

}  // namespace

// Loops until F1 or F10 is pressed at the letter prompt; other keys that are not Accepted just
// lead to a fresh drawing.
void PrintedOutputMenu(Reconfig& rc) {
  bool redraw = true;
  for (;;) {
    if (redraw) DrawMenu(rc);
    // Set back to true on each pass, so a skipped redraw lasts for one round and only handlers
    // that repaint their own value ask for it.
    redraw = true;
    // Wipes the prompt row first, because after an in-place change the old prompt and its typed
    // letter are still on the screen.
    ShowText(rc, std::string(65, ' '), kPromptRow, 0, attr::White);
    ShowText(rc, "Enter The 1st 'LETTER' Of Your Selection: ", kPromptRow, 0, attr::White, 1);
    GetChoice(rc, "BCDEFGLPMT");
    if (rc.LastKey == lastkey::F1 || rc.LastKey == lastkey::F10) return;
    if (rc.LastKey != lastkey::Accepted) continue;
    switch (rc.Answer[0]) {
      case 'C': redraw = !Toggle(rc, kCenterCommentsEntry, 6, "NO"); break;
      case 'D': redraw = !Toggle(rc, kDoubleWideEntry, 7, "NO"); break;
      // An empty telephone entry counts as YES, so the first press turns it to NO; the two cases
      // above start from NO and turn to YES.
      case 'T': redraw = !Toggle(rc, kPrintTelephoneEntry, 12, "YES"); break;
      case 'P':
        CycleRedirect(rc);
        redraw = false;
        break;
      case 'F': redraw = !FormFeed(rc); break;
      // This screen and the next three replace the whole display, so redraw keeps its value of
      // true.
      case 'E': EnvelopeScreen(rc); break;
      case 'G': GraphicsScreens(rc); break;
      case 'L': LetterheadScreen(rc); break;
      case 'B': LastLineScreen(rc); break;
      case 'M': BeepShort(rc); break;
      default: break;
    }
  }
}

}  // namespace karv
