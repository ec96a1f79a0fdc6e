// EditMasked, its text helpers, and the date entry.
#include "common/ui/masked.h"

#include <algorithm>
#include <vector>

namespace karv {

// Only the first character of from and of to is used; an empty one leaves the text alone.
void ReplaceChars(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return;
  std::replace(text.begin(), text.end(), from[0], to[0]);
}

// Moves the kept characters to the front and returns their number without shortening the text.
// "12/34/56" stripped of "/" gives 6 and leaves "12345656", so only the first 6 characters count.
int StripChars(std::string& text, std::string_view set) {
  size_t kept = 0;
  for (char c : text)
    if (set.find(c) == std::string_view::npos) text[kept++] = c;
  return static_cast<int>(kept);
}

namespace {

// An editable position that holds no character.
constexpr char kMarker = char(255);

// The refusal sound: timer divisors 1331 and 1587 (1193182 / d Hz).
void Refuse(UiContext& ui) {
  ui.machine.speaker.Tone(896, 2);
  ui.machine.speaker.Tone(752, 1);
}

// The field being edited. Positions count from 1 to W.
class MaskedField {
 public:
  // An empty template makes all W positions editable. '#' and blank become markers in work_, while
  // other template characters are fixed and stay. In "##/##" the editable positions are 1, 2, 4
  // and 5.
  MaskedField(std::string_view tmpl, int width) : tmpl_(tmpl), work_(tmpl), w_(width) {
    if (tmpl_.empty()) tmpl_.assign(width, ' ');
    tmpl_.resize(width);
    work_ = tmpl_;
    ReplaceChars(work_, "#", std::string(1, kMarker));
    ReplaceChars(work_, " ", std::string(1, kMarker));
    for (int p = 1; p <= w_; ++p)
      if (Editable(p)) {
        if (first_ == 0) first_ = p;
        last_ = p;
      }
  }

  int Width() const { return w_; }
  int First() const { return first_; }  // F; 0 when nothing is editable
  int Last() const { return last_; }    // E
  bool Editable(int p) const {
    return p >= 1 && p <= w_ && (tmpl_[p - 1] == '#' || tmpl_[p - 1] == ' ');
  }
  // A typed blank counts as filled; only the marker means empty.
  bool Filled(int p) const { return Editable(p) && work_[p - 1] != kMarker; }
  char At(int p) const { return work_[p - 1]; }
  void Put(int p, char c) { work_[p - 1] = c; }
  void Empty(int p) { work_[p - 1] = kMarker; }

  // The nearest editable position on either side, or 0.
  int Next(int p) const {
    for (int q = p + 1; q <= w_; ++q)
      if (Editable(q)) return q;
    return 0;
  }
  int Prev(int p) const {
    for (int q = p - 1; q >= 1; --q)
      if (Editable(q)) return q;
    return 0;
  }

  // R: the first editable position of the run of empty ones that ends the field
  // (fixed positions inside the run do not break it); 0 when E is filled.
  int TailStart() const {
    if (Filled(last_)) return 0;
    int r = last_;
    for (int p = Prev(last_); p != 0 && !Filled(p); p = Prev(p)) r = p;
    return r;
  }
  // D: the data end.
  int DataEnd() const {
    const int r = TailStart();
    if (r == 0) return last_;
    if (r > 1 && r < last_) return r - 1;
    return r;
  }
  bool Complete() const {
    for (int p = 1; p <= w_; ++p)
      if (Editable(p) && !Filled(p)) return false;
    return true;
  }

  // What an empty position returns: "0" for "#", a blank otherwise.
  char Result(int p) const {
    if (!Editable(p)) return tmpl_[p - 1];
    if (Filled(p)) return work_[p - 1];
    return tmpl_[p - 1] == '#' ? '0' : ' ';
  }

 private:
  std::string tmpl_;  // the caller's template, cut to W
  std::string work_;
  int w_;
  int first_ = 0, last_ = 0;
};

class MaskedEditor {
 public:
  // The cursor's place on entry becomes the field's first cell. The options are copied, so later
  // changes to ui.Options don't reach this edit.
  MaskedEditor(UiContext& ui, MaskedField& field, int mask, bool mustFill, uint8_t fixedAttr,
               uint8_t editAttr)
      : ui_(ui),
        f_(field),
        opt_(ui.Options),
        mask_(mask),
        mustFill_(mustFill),
        fixedAttr_(fixedAttr),
        editAttr_(editAttr) {
    const CursorState& cur = ui.console().Cursor();
    row_ = cur.row;
    col_ = cur.col;
    before_ = cur;
    lastLine_ = GetCursorShape(ui).lastLine;
    c_ = StartPosition();
  }

  // Handlers return 0 to go on, and another value ends the loop. The cursor then gets back its
  // earlier shape and visibility at the start of the field.
  int Run() {
    int exit = 0;
    while (exit == 0) {
      Draw();
      const KeyInput in = ReadKeyOrPaste(ui_);
      exit = in.kind == KeyInput::Pasted ? TypePaste(in.paste) : HandleKey(in.key);
    }
    CursorState& cur = ui_.console().Cursor();
    cur = before_;
    cur.row = row_;
    cur.col = col_;
    return exit;
  }

  // The field as it is returned, shown once more on leaving.
  void DrawResult(const std::string& text) {
    for (int p = 1; p <= f_.Width(); ++p)
      FastPrint(ui_, std::string(1, text[p - 1]), row_, col_ + p - 1,
                f_.Editable(p) ? editAttr_ : fixedAttr_);
  }

 private:
  // A start on a fixed position moves on to the next editable one: 3 in "##/##" becomes 4. A start
  // beyond the field is first brought back to its width.
  int StartPosition() const {
    int c;
    if (opt_.startPosition == 0)
      c = f_.First();
    else if (opt_.startPosition > f_.Width())
      c = f_.Width();
    else
      c = std::max(opt_.startPosition, f_.First());
    if (!f_.Editable(c) && f_.Next(c) != 0) c = f_.Next(c);
    return c;
  }

  void Draw() {
    // Empty positions in the tail show the fill character; a gap with data after it shows the
    // marker instead.
    const int tail = f_.TailStart();
    for (int p = 1; p <= f_.Width(); ++p) {
      char ch;
      if (!f_.Editable(p) || f_.Filled(p))
        ch = f_.At(p);
      else
        ch = (tail != 0 && p >= tail) ? char(opt_.fill) : kMarker;
      FastPrint(ui_, std::string(1, ch), row_, col_ + p - 1,
                f_.Editable(p) ? editAttr_ : fixedAttr_);
    }
    CursorState& cur = ui_.console().Cursor();
    cur.row = row_;
    cur.col = col_ + c_ - 1;
    cur.visible = true;
    // Insert uses the full cell height, overwrite the lower half: with a last line of 7 the cursor
    // runs from 3 to 7.
    cur.startLine = insert_ ? 0 : lastLine_ - (lastLine_ + 1) / 2;
    cur.endLine = lastLine_;
  }

  void StepRight() {
    if (int n = f_.Next(c_)) c_ = n;
  }
  void StepLeft() {
    if (int p = f_.Prev(c_)) c_ = p;
  }
  bool MayLeave() const { return !mustFill_ || f_.Complete(); }
  // Exit with code, or refuse when the field must be filled first.
  int Leave(int code) {
    if (MayLeave()) return code;
    Refuse(ui_);
    return 0;
  }

  // Goes to the first free position after the data, or to the last position when the data end is
  // there. With "12" in "##/##" the data end is 3 and the cursor goes to 4. In an empty field it
  // stays where it is.
  void End() {
    const int d = f_.DataEnd();
    if (f_.First() >= d) return;
    c_ = (d == f_.Last()) ? d : f_.Next(d);
  }

  // Each editable position from c up to D takes the character of the next one.
  void DeleteAt() {
    const int d = f_.DataEnd();
    for (int p = c_; p != 0 && p <= d; p = f_.Next(p)) {
      if (!f_.Editable(p)) continue;
      const int n = f_.Next(p);
      if (n == 0)
        f_.Empty(p);
      else if (f_.Filled(n))
        f_.Put(p, f_.At(n));
      else
        f_.Empty(p);
    }
  }

  void ClearToDataEnd() {
    const int d = f_.DataEnd();
    for (int p = c_; p <= d; ++p)
      if (f_.Editable(p)) f_.Empty(p);
  }

  // Only a stored blank separates words; an empty position counts as part of a word.
  bool IsSpace(int p) const { return f_.Filled(p) && f_.At(p) == ' '; }

  // Steps back over blanks, then over the word to the blank before it, and finally forward onto
  // its first character. In "AB CD" from the D it stops on the blank at 3 and ends on the C at 4.
  void WordLeft() {
    int p = c_;
    auto left = [&] {
      const int q = f_.Prev(p);
      if (q == 0) return false;
      p = q;
      return true;
    };
    if (left())
      while (IsSpace(p) && left()) {
      }
    while (!IsSpace(p) && p > 1 && left()) {
    }
    while (IsSpace(p)) {
      const int q = f_.Next(p);
      if (q == 0) break;
      p = q;
    }
    c_ = p;
  }

  void WordRight() {
    int p = c_;
    while (!IsSpace(p)) {
      p = f_.Next(p);
      if (p == 0) return;  // no space before the field ends: stay
    }
    // In "AB CD" from position 1 this starts on the blank at 3 and ends at 4. When blanks fill the
    // rest of the field, the cursor ends on the last of them.
    while (IsSpace(p)) {
      const int q = f_.Next(p);
      if (q == 0) break;
      p = q;
    }
    c_ = p;
  }

  enum class Typed { Done, Full, Refused };

  // False when the character was refused.
  bool Type(char ch) {
    const Typed t = Put(ch);
    if (t == Typed::Full && opt_.beepOnFull) Refuse(ui_);
    if (t == Typed::Refused && opt_.beepOnRefused) Refuse(ui_);
    return t == Typed::Done;
  }

  // A paste is typed from the cursor to the field's last editable position and never
  // ends the edit; what the field cannot take is dropped with one refusal sound.
  int TypePaste(const Paste& paste) {
    prefix_ = false;
    bool dropped = paste.lost, atEnd = false;
    for (char ch : paste.text) {
      // A refused character leaves the cursor in place and the paste goes on, so "1a2" in a digits
      // field gives "12". Once the last position is written, atEnd stops later characters from
      // overwriting it.
      if (atEnd || static_cast<uint8_t>(ch) > 122 || Put(ch) != Typed::Done) {
        dropped = true;
        continue;
      }
      if (f_.Next(c_) == 0)
        atEnd = true;
      else
        StepRight();
    }
    if (dropped) Refuse(ui_);
    return 0;
  }

  Typed Put(char ch) {
    // Inserting would push out the last character, so a filled last position blocks it.
    // Overwriting is never blocked here.
    if (insert_ && f_.Filled(f_.Last())) return Typed::Full;
    if (CheckChars(std::string_view(&ch, 1), mask_) == 0) return Typed::Refused;
    if (insert_) {
      // Shift c .. D one editable position on, from the right end backwards.
      std::vector<int> run;
      for (int p = c_; p != 0 && p <= f_.DataEnd(); p = f_.Next(p))
        if (f_.Editable(p)) run.push_back(p);
      // Backwards, so that a character is copied on before its place is overwritten. Inserting 9
      // at the start of "12" in "##/##" moves 2 to position 4, then 1 to position 2, and gives
      // "91/2".
      for (auto it = run.rbegin(); it != run.rend(); ++it) {
        const int n = f_.Next(*it);
        // The last position has no successor, but the test above has made sure that it is empty,
        // so nothing is lost.
        if (n == 0) continue;
        if (f_.Filled(*it))
          f_.Put(n, f_.At(*it));
        else
          f_.Empty(n);
      }
    }
    f_.Put(c_, ch);
    return Typed::Done;
  }

  // Returns the exit code, 0 to go on.
  int HandleKey(KeyPress k) {
    // Checked before all else, so the key after Ctrl+Q is never typed into the field or taken as a
    // plain command.
    if (prefix_) {
      prefix_ = false;
      return Prefixed(k);
    }
    if (k.Extended()) return Extended(k.scan);
    switch (k.ch) {
      case 13: return Leave(13);
      case 27: return Leave(27);
      case 9: Refuse(ui_); return 0;
      case 22: insert_ = !insert_; return 0;
      case 8:
        // DeleteAt works at the cursor, so the step left has to come first.
        if (c_ > f_.First()) {
          StepLeft();
          DeleteAt();
        }
        return 0;
      case 7:
        if (f_.Filled(c_)) DeleteAt();
        return 0;
      case 19:
        if (c_ > f_.First()) StepLeft();
        return 0;
      case 4:
        // Allows one step past the data, to the next free position, and no further.
        if (c_ <= f_.DataEnd()) StepRight();
        return 0;
      case 1: WordLeft(); return 0;
      case 6: WordRight(); return 0;
      case 17: prefix_ = true; return 0;
      case 3:
      case 18:
        if (!opt_.functionKeyExit) return 0;
        return Leave(k.ch == 3 ? lastkey::PgDn : lastkey::PgUp);
      default: break;
    }
    // Codes above 122 ('z') are ignored without a sound, as are control codes not handled above.
    if (k.ch < 32 || k.ch > 122) return 0;
    if (!Type(static_cast<char>(k.ch))) return 0;
    // Ends as if by Enter once the last cell is typed. A field that ends in a fixed character,
    // such as "##%", doesn't end this way.
    if (opt_.autoExit && c_ == f_.Width() && f_.Last() == f_.Width()) return 13;
    StepRight();
    return 0;
  }

  int Extended(uint8_t s) {
    switch (s) {
      case scan::Ins: insert_ = !insert_; return 0;
      case scan::Del:
        if (f_.Filled(c_)) DeleteAt();
        return 0;
      case scan::Left:
        if (c_ > f_.First()) StepLeft();
        return 0;
      case scan::Right:
        if (c_ <= f_.DataEnd()) StepRight();
        return 0;
      case scan::Home: c_ = f_.First(); return 0;
      case scan::End: End(); return 0;
      case scan::CtrlLeft: WordLeft(); return 0;
      case scan::CtrlRight: WordRight(); return 0;
      case scan::CtrlEnd: ClearToDataEnd(); return 0;
      default: break;
    }
    if (!opt_.functionKeyExit) return 0;
    // Exit codes of extended keys are their negated scan codes.
    return Leave(-int(s));
  }

  // The key after Ctrl+Q; any key uses the prefix up.
  int Prefixed(KeyPress k) {
    if (k.Extended()) return 0;
    uint8_t ch = k.ch;
    if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 32);
    // The second key may be the letter or its control code, so S and Ctrl+S (19) both go to the
    // start.
    switch (ch) {
      case 'S':
      case 19: c_ = f_.First(); break;
      case 'D':
      case 4: End(); break;
      case 'Y':
      case 25: ClearToDataEnd(); break;
      default: break;
    }
    return 0;
  }

  UiContext& ui_;
  MaskedField& f_;
  const EditOptions opt_;
  const int mask_;
  const bool mustFill_;
  const uint8_t fixedAttr_, editAttr_;
  int row_ = 1, col_ = 1;
  CursorState before_;
  int lastLine_ = 7;
  int c_ = 1;
  bool insert_ = false;  // always starts in overwrite, whatever the Insert toggle says
  bool prefix_ = false;
};

}  // namespace

// Edits text at the cursor's place, in a width of the shorter of text and template. On return,
// text holds the field with its fixed characters and data only the editable ones: "12/34" gives
// "1234".
int EditMasked(UiContext& ui, std::string& text, int& length, std::string_view tmpl,
               std::string& data, int mask, bool mustFill, uint8_t fixedAttr, uint8_t editAttr) {
  const bool free = tmpl.empty();
  int width = static_cast<int>(text.size());
  if (!free) width = std::min(width, static_cast<int>(tmpl.size()));
  MaskedField field(tmpl, width);
  // Returned before anything is changed. Run never returns 0, so this value means that there was
  // nothing to edit.
  if (field.First() == 0) return 0;

  const int start = ui.Options.startPosition;
  // Positions before the start are loaded even beyond length, so blanks there count as typed and
  // not as gaps.
  for (int p = 1; p <= width; ++p)
    if (field.Editable(p) && (p <= length || p < start)) field.Put(p, text[p - 1]);

  MaskedEditor editor(ui, field, mask, mustFill, fixedAttr, editAttr);
  const int exit = editor.Run();

  text.resize(width);
  if (free) data.assign(width, kMarker);
  int filled = 0, k = 0;
  for (int p = 1; p <= width; ++p) {
    text[p - 1] = field.Result(p);
    if (!field.Editable(p)) continue;
    if (field.Filled(p)) ++filled;
    if (k >= static_cast<int>(data.size())) data.resize(k + 1, ' ');
    data[k++] = text[p - 1];
  }
  // Without a template this counts filled positions, so gaps left inside the text aren't included.
  length = free ? filled : width;
  // Replaces the fill characters on the screen with what the caller gets back.
  editor.DrawResult(text);
  return exit;
}

// Two-digit years are widened in the caller's variable, even when the date is then refused: 49
// becomes 2049 and 50 becomes 1950. Returns -1 for a date that doesn't exist.
int CheckDate(int month, int day, int& year) {
  if (year >= 50 && year <= 99)
    year += 1900;
  else if (year >= 0 && year <= 49)
    year += 2000;
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999) return -1;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return -1;
  if (month == 2) {
    // 2000 is a leap year through the 400 rule; 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > (leap ? 29 : 28)) return -1;
  }
  return lastkey::DateValid;
}

namespace {

// The leading number of a text, blanks skipped; 0 when there is none.
int DecimalValue(std::string_view text) {
  int v = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The date in month/day/year order, from the order of the date format.
std::string MonthDayYear(const std::string& d, std::string_view format) {
  if (format == "DD/MM/YY") return d.substr(3, 3) + d.substr(0, 3) + d.substr(6, 2);
  if (format == "YY/MM/DD") return d.substr(3, 3) + d.substr(6, 2) + "/" + d.substr(0, 2);
  return d;
}

}  // namespace

// The outcome is in ui.LastKey. Esc, F1, F10 and Up leave without a check, an emptied field clears
// the date, and otherwise the date is checked.
void InputDate(UiContext& ui, std::string& date, int row, int col, uint8_t attr,
               std::string_view dateFormat) {
  if (date == kEmptyDate) date.clear();
  const size_t used = date.find_last_not_of(' ');
  int n = used == std::string::npos ? 0 : static_cast<int>(used) + 1;
  // EditMasked takes the field width from the size of the text, so a shorter date has to be padded
  // first.
  date.resize(8, ' ');
  std::string data(8, ' ');

  CursorState& cur = ui.console().Cursor();
  cur.row = row;
  cur.col = col;
  // The options of every other field, so that the date behaves like them.
  SetEditOptions(ui, "-", true, true, true, true);
  // Starts after the existing text. A full date gives 9, which the editor brings back to 8.
  SetEditStart(ui, n + 1, true);
  ui.LastKey = EditMasked(ui, date, n, kDateTemplate, data, charclass::Digits, false, attr, attr);

  if (ui.LastKey == lastkey::EditorEsc) {
    ui.LastKey = lastkey::Esc;
    return;
  }
  if (ui.LastKey == lastkey::F1 || ui.LastKey == lastkey::F10 || ui.LastKey == lastkey::Up) return;
  // An all-blank data gives npos, which is also at least 6, so it counts as no date.
  if (data.find_first_not_of(' ') >= 6) {
    date.clear();
    return;
  }

  std::string digits = date;
  // Only the count matters here: fewer than six characters besides separators and blanks is an
  // incomplete date and goes straight to the message.
  if (StripChars(digits, "/ -.,") >= 6) {
    const std::string mdy = MonthDayYear(date, dateFormat);
    // CheckDate widens only this local year; the date text keeps its two digits.
    int year = DecimalValue(mdy.substr(6, 2));
    ui.LastKey = CheckDate(DecimalValue(mdy.substr(0, 2)), DecimalValue(mdy.substr(3, 2)), year);
    if (ui.LastKey == lastkey::DateValid) return;
  }

  BeepShort(ui);
  AskYesNoBox(ui, "INVALID DATE:", 7, 47);
  // Leaves the typed part without its empty end: "12/  /  " becomes "12//" and then "12".
  date.erase(std::remove(date.begin(), date.end(), ' '), date.end());
  for (int i = 0; i < 2 && !date.empty() && date.back() == '/'; ++i) date.pop_back();
  // Set last, because the message box above overwrites ui.LastKey.
  ui.LastKey = lastkey::DateInvalid;
}

}  // namespace karv
