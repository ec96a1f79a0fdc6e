/*
 * Reads the keyboard for the program's screens and feeds its one print channel. EditField runs a
 * DashedFieldEditor on the caller's string until a key gives a non-zero exit code, while
 * WaitForKey takes a single key and reports it in LastKey and WorkText. The menu and question
 * routines build on WaitForKey and share those two fields, so an answer has to be used before the
 * next wait overwrites it. A question box saves the screen under it before drawing and restores it
 * after the answer. SetupPrinter picks the codes that EjectPage sends, so it comes before the
 * printouts.
 */
#include "invpack/routines.h"

#include "platform/text/text.h"

namespace karv::zmr2 {

const std::string kYesNoKeys = "YN\r";

namespace {

constexpr int kNoClass = 0;

// Gives a byte a single class bit, or 0 for control characters, and Put tests it against the
// field's mask. The blank, high and control tests must come before the last return, which takes
// whatever is left as punctuation.
int ClassOf(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return fieldclass::Letters;
  if (c >= '0' && c <= '9') return fieldclass::Digits;
  if (c == ' ') return fieldclass::Blank;
  if (c >= 128) return fieldclass::High;
  if (c < 32 || c == 127) return kNoClass;  // control characters
  return fieldclass::Punctuation;
}

// Control keys of the field editor (WordStar diamond and friends).
constexpr uint8_t kCtrlA = 1, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kCtrlG = 7,
                  kBackspace = 8, kTab = 9, kEnter = 13, kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19,
                  kCtrlV = 22, kCtrlX = 24, kCtrlY = 25, kEsc = 27;

// The editor behind EditField: the text with its dashes, the WordStar keys.
class DashedFieldEditor {
 public:
  // The caller's string is cut, trimmed and edited in place. Esc therefore undoes nothing, and
  // just the exit code tells the caller how the edit ended. The cursor starts behind the last
  // character.
  DashedFieldEditor(Zmr2& z, std::string& text, int length, int row, int col, int classes,
                    uint8_t attr)
      : z_(z), text_(text), length_(length), row_(row), col_(col), classes_(classes), attr_(attr) {
    text_ = TrimRight(text_.substr(0, static_cast<size_t>(length_)));
    pos_ = static_cast<int>(text_.size());
  }

  // Returns the exit code.
  int Run() {
    for (;;) {
      Show();
      const KeyInput in = ReadKeyOrPaste(z_);
      if (in.kind == KeyInput::Pasted) {
        TypePaste(in.paste);
        continue;
      }
      // Zero means the key was dealt with and editing goes on; any other value ends the edit and
      // becomes LastKey.
      if (int code = Handle(in.key)) return code;
    }
  }

 private:
  int Size() const { return static_cast<int>(text_.size()); }
  bool Insert() { return z_.console().Toggles().insert; }

  void Show() {
    // Relies on the text being no longer than length_, which the constructor and Put ensure; a
    // negative count here would become a huge size.
    std::string shown = text_ + std::string(length_ - Size(), '-');
    z_.console().Write(row_, col_, shown, attr_);
    CursorState& c = z_.console().Cursor();
    c.row = row_;
    c.col = col_ + pos_;
    c.visible = true;
    c.startLine = Insert() ? 4 : 6;  // a taller block while inserting
    c.endLine = 7;
  }

  void Refuse() { BeepShort(z_); }

  int Handle(KeyPress k) {
    if (k.ch == 0) return Extended(k.scan);
    switch (k.ch) {
      case kEnter: return fieldexit::Enter;
      case kEsc: return fieldexit::Esc;
      case kTab: return fieldexit::Tab;
      case kBackspace:
        if (pos_ == 0) {
          Refuse();
        } else {
          text_.erase(static_cast<size_t>(--pos_), 1);
        }
        return 0;
      // The control keys go through Extended as the matching cursor keys, so each movement is
      // written once.
      case kCtrlS: return Extended(scan::Left);
      case kCtrlD: return Extended(scan::Right);
      case kCtrlA: return Extended(scan::CtrlLeft);
      case kCtrlF: return Extended(scan::CtrlRight);
      case kCtrlG: return Extended(scan::Del);
      case kCtrlV: z_.console().Toggles().insert = !Insert(); return 0;
      case kCtrlE: return -scan::Up;
      case kCtrlX: return -scan::Down;
      case kCtrlR: return -scan::PgUp;
      case kCtrlC: return -scan::PgDn;
      case kCtrlQ: return QuickPrefix();
      default: break;
    }
    // Full is passed over without a beep here, whereas TypePaste counts it as a dropped character.
    if (Put(k.ch) == Typed::Refused) Refuse();
    return 0;
  }

  enum class Typed { Done, Full, Refused };

  // Types one character at the cursor. In a field of 5 holding "ABCDE", a letter at position 5 is
  // refused in either mode; at position 2 it is Full while inserting and replaces the C while
  // overwriting.
  Typed Put(uint8_t ch) {
    const int cls = ClassOf(ch);
    if (cls == kNoClass || (cls & classes_) == 0 || pos_ >= length_) return Typed::Refused;
    if (Insert()) {
      if (Size() >= length_) return Typed::Full;  // a full field takes no more, silently
      text_.insert(text_.begin() + pos_, static_cast<char>(ch));
    } else if (pos_ < Size()) {
      text_[static_cast<size_t>(pos_)] = static_cast<char>(ch);
    } else {
      text_ += static_cast<char>(ch);
    }
    ++pos_;
    return Typed::Done;
  }

  // A paste is typed as far as the field takes it; the rest is dropped with one beep.
  void TypePaste(const Paste& paste) {
    bool dropped = paste.lost;
    // The loop runs on after a character is turned away, so later ones can still go in: "1-2"
    // pasted into an empty field that takes digits alone leaves "12" and one beep.
    for (char ch : paste.text) dropped |= Put(static_cast<uint8_t>(ch)) != Typed::Done;
    if (dropped) Refuse();
  }

  // Pre: Ctrl+Q has just been read; the next key picks S (start), D (end), Y (clear).
  int QuickPrefix() {
    const KeyPress k = ReadKey(z_);
    // The second key counts as a letter in either case or with Ctrl still held down.
    const auto c = static_cast<uint8_t>(UpperAscii(static_cast<char>(k.ch)));
    if (c == 'S' || c == kCtrlS) return Extended(scan::Home);
    if (c == 'D' || c == kCtrlD) return Extended(scan::End);
    if (c == 'Y' || c == kCtrlY) return Extended(scan::CtrlEnd);
    Refuse();
    return 0;
  }

  // Carries out the editing keys and returns 0 for them. Other scan codes end the edit as negative
  // numbers, which keeps them apart from the positive codes of Enter, Tab and Esc.
  int Extended(uint8_t s) {
    switch (s) {
      case scan::Left:
        if (pos_ > 0) --pos_;
        return 0;
      case scan::Right:
        if (pos_ < Size()) ++pos_;
        return 0;
      case scan::Home: pos_ = 0; return 0;
      case scan::End: pos_ = Size(); return 0;
      case scan::CtrlLeft:
        // Goes to the start of the word on the left. In "RED BOX" with the cursor at 4, the step
        // back gives 3, skipping the blank gives 2, and the last loop ends at 0.
        if (pos_ > 0) --pos_;
        while (pos_ > 0 && text_[pos_] == ' ') --pos_;
        while (pos_ > 0 && text_[pos_ - 1] != ' ') --pos_;
        return 0;
      case scan::CtrlRight:
        while (pos_ < Size() && text_[pos_] != ' ') ++pos_;
        while (pos_ < Size() && text_[pos_] == ' ') ++pos_;
        return 0;
      case scan::Del:
        if (pos_ < Size()) text_.erase(static_cast<size_t>(pos_), 1);
        return 0;
      case scan::CtrlEnd: text_.resize(static_cast<size_t>(pos_)); return 0;
      case scan::Ins: return 0;  // the keyboard has flipped its insert state already
      // Needs its own case, because minus 0 would look like a handled key and pass without a beep.
      case 0: Refuse(); return 0;
      default: return -s;
    }
  }

  Zmr2& z_;
  std::string& text_;
  const int length_, row_, col_, classes_;
  const uint8_t attr_;
  int pos_ = 0;
};

bool PassedByWaitForKey(uint8_t s) {
  return s == scan::F1 || s == scan::F5 || s == scan::F10 || s == scan::Up || s == scan::PgUp ||
         s == scan::Down || s == scan::PgDn;
}

// Writes one character at the cursor without scrolling the screen.
void Echo(Zmr2& z, char c) {
  CursorState& cur = z.console().Cursor();
  z.console().At(cur.row, cur.col) = Cell{static_cast<uint8_t>(c), z.console().TextAttr};
  // The cursor stays put in the last column, so a further character would overwrite that cell.
  if (cur.col < kScreenCols) ++cur.col;
}

}  // namespace

void ClearScreenBlue(Zmr2& z) {
  z.console().Clear(attr::WhiteOnBlue);
  z.console().TextAttr = attr::Yellow;
}

void ShowStandby(Zmr2& z, int row, int left, int right, int gap, std::string_view loading) {
  DrawBox(z, row - 1, left, row + 1, right, attr::RedFrame, attr::White);
  ShowText(z, "STANDBY" + std::string(static_cast<size_t>(gap), ' ') + "STANDBY", row, 0,
           attr::Blinking);
  ShowText(z, loading, row, 0, attr::White);
  CursorState& c = z.console().Cursor();
  c.row = 25;
  c.col = 80;
  c.visible = false;
}

void PauseForKey(Zmr2& z, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    // Looked at before each tick is waited, so a key typed before the pause began ends it at once.
    if (z.console().KeyWaiting()) {
      ReadKey(z);
      return;
    }
    WaitTicks(z, 1);
  }
}

void EditField(Zmr2& z, std::string& text, int length, int row, int col, int classes,
               uint8_t attr) {
  DashedFieldEditor editor(z, text, length, row, col, classes, attr);
  z.LastKey = editor.Run();
  CursorState& c = z.console().Cursor();
  // Show may have left the taller insert cursor, so the normal shape is set again for whatever is
  // read next.
  c.startLine = 6;
  c.endLine = 7;
}

void WaitForKey(Zmr2& z, std::string_view allowed) {
  z.LastKey = lastkey::Accepted;
  z.console().Cursor().visible = true;
  for (;;) {
    const KeyPress k = ReadKey(z);
    if (k.ch == kEsc) {
      z.LastKey = lastkey::Esc;
      z.WorkText = "\x1b";
      return;
    }
    if (k.ch == 0) {
      if (PassedByWaitForKey(k.scan)) {
        z.LastKey = -k.scan;
        z.WorkText = ExtendedKeyText(k.scan);
        return;
      }
      BeepShort(z);
      continue;
    }
    // The key is raised to upper case before the lookup, so allowed must list capitals; a small
    // letter in it could not be matched.
    char c = UpperAscii(static_cast<char>(k.ch));
    if (allowed.find(c) == std::string_view::npos) {
      BeepShort(z);
      continue;
    }
    // Enter turns into Y just for the list equal to kYesNoKeys, and is then echoed as Y. With
    // another list that allows it, Enter stays "\r" in WorkText and is not echoed.
    if (c == '\r' && allowed == kYesNoKeys) c = 'Y';
    z.WorkText = std::string(1, c);
    if (static_cast<uint8_t>(c) >= 32) Echo(z, c);
    return;
  }
}

namespace {

// The red question box with the cursor after the text; returns what it covers.
SavedRect ShowQuestion(Zmr2& z, std::string_view text, int row) {
  const std::string padded = " " + std::string(text) + " ";
  const int start = CentreColumn(static_cast<int>(padded.size()));
  const int end = start + static_cast<int>(padded.size());
  // Takes the same corners as the DrawBox call below; if one changes without the other, parts of
  // the box stay on the screen or too much is restored.
  SavedRect saved = SaveScreenRect(z, row - 1, start - 2, row + 1, end + 3);
  DrawBox(z, row - 1, start - 2, row + 1, end + 3, attr::RedFrame, attr::White);
  z.console().Write(row, start, padded, attr::White);
  // This extra cell behind the padded text is where the cursor waits and WaitForKey echoes the
  // answer.
  z.console().Write(row, end, " ", attr::White);
  CursorState& c = z.console().Cursor();
  c.row = row;
  c.col = end;
  return saved;
}

}  // namespace

char MenuSelection(Zmr2& z, std::string_view allowed) {
  WaitForKey(z, allowed);
  // Esc and F10 give 'Q' even when allowed has no Q, so every menu using this must treat it as
  // quit.
  if (z.LastKey == lastkey::Esc || z.LastKey == lastkey::F10) return 'Q';
  if (z.LastKey != lastkey::Accepted || z.WorkText.empty()) return 0;
  return z.WorkText[0];
}

// The wait can also end on F1, F5, F10 or a cursor key, with that key's text in WorkText, so
// callers should look at LastKey before taking WorkText as a yes or no.
void AskYesNo(Zmr2& z, std::string_view text, int row) {
  const SavedRect saved = ShowQuestion(z, text, row);
  WaitForKey(z, kYesNoKeys);
  RestoreScreenRect(z, saved);
}

bool WaitForYesNo(Zmr2& z) {
  for (;;) {
    WaitForKey(z, kYesNoKeys);
    if (z.LastKey == lastkey::Accepted && z.WorkText == "Y") return true;
    if ((z.LastKey == lastkey::Accepted && z.WorkText == "N") || z.LastKey == lastkey::Esc)
      return false;
    BeepShort(z);  // F1, F5, F10 or a cursor key: no answer
  }
}

bool ConfirmYesNo(Zmr2& z, std::string_view text, int row) {
  const SavedRect saved = ShowQuestion(z, text, row);
  const bool yes = WaitForYesNo(z);
  RestoreScreenRect(z, saved);
  return yes;
}

void PrintBytes(Zmr2& z, std::string_view bytes) {
  SendToPrinter(z, z.Printer, bytes);
}

PrintResult EndPrintJob(Zmr2& z) {
  return FinishPrintJob(z, z.Printer, 22);
}

void WaitPrinterReady(Zmr2& z) {
  z.LastKey = lastkey::Accepted;
  // Both Y and N, and the other keys the wait lets through, test the printer again; Esc, F1 and
  // F10 give up. Esc is turned into F1 so that callers have one code fewer to check.
  while (!PrinterReady(z, 1)) {
    BeepError(z);
    AskYesNo(z, "PRINTER LPT1: IS NOT READY:", 24);
    if (z.LastKey == lastkey::Esc) z.LastKey = lastkey::F1;
    if (z.LastKey == lastkey::F1 || z.LastKey == lastkey::F10) return;
  }
  z.LastKey = lastkey::Accepted;
}

// The laser initialisation waits for the next printout, so that a start-up that prints
// nothing makes no print job.
void SetupPrinter(Zmr2& z) {
  // Any entry text other than the laser one, an unknown text included, selects the dot-matrix
  // codes, with no test of whether the printer is ready.
  if (z.Settings[kFirstPrinterEntry] != PrinterKindText(kFirstPrinterEntry, PrinterKind::Laser)) {
    z.Codes = kDotMatrixCodes;
    HoldForNextJob(z.Printer, "");
    return;
  }
  WaitPrinterReady(z);
  if (z.LastKey == lastkey::F1) return;
  HoldForNextJob(z.Printer, kLaserInit);
  z.Codes = kLaserCodes;
}

void EjectPage(Zmr2& z) {
  PrintBytes(z, z.Codes.PageEject + "\r\n");
}

}  // namespace karv::zmr2
