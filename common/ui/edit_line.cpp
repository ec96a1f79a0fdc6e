// The single-line field editor: EditLine, its options and the InputField wrapper.
#include <algorithm>
#include <string>

#include "common/ui/ui.h"

namespace karv {

namespace {

// Control codes the editor acts on.
namespace ctrl {
constexpr uint8_t A = 1, C = 3, D = 4, F = 6, G = 7, Backspace = 8, Enter = 13, Q = 17, R = 18,
                  S = 19, T = 20, V = 22, Y = 25, Esc = 27;
}

// Exit codes of the classic editors' page keys: Ctrl+R / Ctrl+C are PgUp / PgDn,
// Ctrl+Q R / Ctrl+Q C are Ctrl+PgUp / Ctrl+PgDn.
constexpr int kExitPgUp = -scan::PgUp, kExitPgDn = -scan::PgDn;
constexpr int kExitCtrlPgUp = -scan::CtrlPgUp, kExitCtrlPgDn = -scan::CtrlPgDn;

int CharClass(uint8_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return charclass::Letters;
  if (ch >= '0' && ch <= '9') return charclass::Digits;
  if (ch == ' ') return charclass::Space;
  if (ch < 32 || ch == 127) return charclass::Control;
  if (ch >= 128) return charclass::High;
  return charclass::Punctuation;
}

// One edit of EditLine in progress. Positions are 1-based; c runs from 1 to W + 1, and the text
// never grows beyond W characters.
class LineEditor {
 public:
  LineEditor(UiContext& ui, std::string_view text, int mask, bool mustFill, uint8_t attr,
             Pastes pastes)
      : ui_(ui),
        opts_(ui.Options),
        width_(static_cast<int>(text.size())),
        text_(text),
        mask_(mask),
        mustFill_(mustFill),
        attr_(attr),
        saved_(ui.console().Cursor()),
        lastLine_(GetCursorShape(ui).lastLine),
        insert_(ui.console().Toggles().insert),
        pastes_(pastes) {}

  int Run(int length) {
    text_.resize(static_cast<size_t>(std::clamp(length, 0, width_)));
    c_ = (opts_.startPosition >= 1 && opts_.startPosition <= width_) ? opts_.startPosition
                                                                     : Len() + 1;
    while (exit_ == 0) {
      Draw();
      if (pastes_ == Pastes::Refused) {
        HandleKey(ReadKey(ui_));
        continue;
      }
      const KeyInput in = ReadKeyOrPaste(ui_);
      if (in.kind == KeyInput::Pasted)
        TypePaste(in.paste);
      else
        HandleKey(in.key);
    }
    Leave();
    return exit_;
  }

  const std::string& Text() const { return text_; }

 private:
  int Len() const { return static_cast<int>(text_.size()); }
  bool Full() const { return Len() >= width_; }
  // Positions past the end of the text count as characters that are not spaces.
  bool SpaceAt(int p) const { return p >= 1 && p <= Len() && text_[p - 1] == ' '; }

  void Draw() {
    const int row = saved_.row, col = saved_.col;
    FastPrint(ui_, text_, row, col, attr_);
    FastPrint(ui_, std::string(width_ - Len(), static_cast<char>(opts_.fill)), row, col + Len(),
              attr_);
    CursorState& cursor = ui_.console().Cursor();
    cursor.row = row;
    cursor.col = col + c_ - 1;
    cursor.visible = true;
    // Insert: the lower quarter of the cell; overwrite: its last two lines.
    cursor.startLine = insert_ ? lastLine_ - (lastLine_ + 1) / 4 : lastLine_ - 1;
    cursor.endLine = lastLine_;
  }

  void Leave() {
    FastPrint(ui_, std::string(width_ - Len(), ' '), saved_.row, saved_.col + Len(), attr_);
    ui_.console().Cursor() = saved_;
  }

  void HandleKey(KeyPress k) {
    // A 244 with a scan code is an extended key; typed non-ASCII arrives with scan 0.
    const bool extended = k.ch == 0 || (k.ch == 244 && k.scan != 0);
    if (extended && k.scan == scan::Ins) {
      // The keyboard has flipped the toggle already; the mode follows it even when the
      // key only used up a Ctrl+Q prefix, so the cursor never shows a stale mode.
      insert_ = ui_.console().Toggles().insert;
    }
    if (prefix_) {
      prefix_ = false;
      if (!extended) OnPrefixed(k.ch);
    } else if (extended) {
      OnExtended(k.scan);
    } else if (k.ch < 32) {
      OnControl(k.ch);
    } else {
      Type(k.ch);
    }
  }

  void FunctionExit(int code) {
    if (opts_.functionKeyExit) exit_ = code;
  }

  void Delete() {
    if (c_ <= Len()) text_.erase(static_cast<size_t>(c_ - 1), 1);
  }
  void Left() {
    if (c_ > 1) --c_;
  }
  void Right() {
    if (c_ <= width_) ++c_;
  }
  void CutToEnd() {
    if (c_ <= Len()) text_.resize(static_cast<size_t>(c_ - 1));
  }

  void WordLeft() {
    int p = std::min(c_, width_);
    if (p > 1) {
      --p;
      while (SpaceAt(p) && p > 1) --p;
      while (!SpaceAt(p) && p > 1) --p;
      if (SpaceAt(p)) ++p;
    }
    c_ = std::max(p, 1);
  }

  void WordRight() {
    int p = std::min(c_, width_);
    while (p < Len() && !SpaceAt(p)) ++p;
    while (SpaceAt(p)) ++p;
    c_ = std::max(p, 1);
  }

  void DeleteWord() {
    if (c_ > Len()) return;
    const bool space = SpaceAt(c_);
    while (c_ <= Len() && SpaceAt(c_) == space) Delete();
  }

  // A switch over the extended-key table.
  void OnExtended(uint8_t sc) {
    switch (sc) {
      case scan::Ins: break;  // mode already taken from the toggle
      case scan::Del: Delete(); break;
      case scan::Left: Left(); break;
      case scan::Right: Right(); break;
      case scan::Home: c_ = 1; break;
      case scan::End: c_ = Len() + 1; break;
      case scan::CtrlLeft: WordLeft(); break;
      case scan::CtrlRight: WordRight(); break;
      case scan::CtrlEnd: CutToEnd(); break;
      default: FunctionExit(-sc); break;
    }
  }

  // A switch over the control-key table; every other control code (Tab included) is
  // ignored.
  void OnControl(uint8_t ch) {
    switch (ch) {
      case ctrl::A: WordLeft(); break;
      case ctrl::C: FunctionExit(kExitPgDn); break;
      case ctrl::D: Right(); break;
      case ctrl::F: WordRight(); break;
      case ctrl::G: Delete(); break;
      case ctrl::Backspace:
        if (c_ > 1) {
          --c_;
          Delete();
        }
        break;
      case ctrl::Enter:
        if (!mustFill_ || Full()) exit_ = lastkey::Enter;
        break;
      case ctrl::Q: prefix_ = true; break;
      case ctrl::R: FunctionExit(kExitPgUp); break;
      case ctrl::S: Left(); break;
      case ctrl::T: DeleteWord(); break;
      case ctrl::V:
        insert_ = !insert_;
        ui_.console().Toggles().insert = insert_;
        break;
      case ctrl::Esc:
        if (!mustFill_) exit_ = ctrl::Esc;
        break;
      default: break;
    }
  }

  // The key after Ctrl+Q, as a letter or as its control code.
  void OnPrefixed(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    if (ch >= 1 && ch <= 26) ch = static_cast<uint8_t>(ch + 'A' - 1);
    switch (ch) {
      case 'C': FunctionExit(kExitCtrlPgDn); break;
      case 'D': c_ = Len() + 1; break;
      case 'R': FunctionExit(kExitCtrlPgUp); break;
      case 'S': c_ = 1; break;
      case 'Y': CutToEnd(); break;
      default: break;
    }
  }

  enum class Typed { Done, Full, Refused };

  Typed Put(uint8_t ch) {
    if (Full()) return Typed::Full;
    const char typed = static_cast<char>(ch);
    if (CheckChars(std::string_view(&typed, 1), mask_) == 0 || c_ > width_) return Typed::Refused;
    if (c_ > Len()) {
      text_.resize(static_cast<size_t>(c_ - 1), ' ');
      text_ += typed;
    } else if (insert_) {
      text_.insert(static_cast<size_t>(c_ - 1), 1, typed);
    } else {
      text_[c_ - 1] = typed;
    }
    ++c_;
    return Typed::Done;
  }

  void Type(uint8_t ch) {
    switch (Put(ch)) {
      case Typed::Full:
        if (opts_.beepOnFull) ui_.machine.speaker.Bell();
        break;
      case Typed::Refused:
        if (opts_.beepOnRefused) ui_.machine.speaker.Bell();
        break;
      case Typed::Done:
        if (Full() && opts_.autoExit) exit_ = lastkey::Enter;
        break;
    }
  }

  // A paste is typed as far as the field takes it and never ends the edit (its line
  // breaks are blanks); what the field cannot take is dropped with one beep.
  void TypePaste(const Paste& paste) {
    prefix_ = false;
    bool dropped = paste.lost;
    for (char ch : paste.text) dropped |= Put(static_cast<uint8_t>(ch)) != Typed::Done;
    if (dropped) ui_.machine.speaker.Bell();
  }

  UiContext& ui_;
  const EditOptions opts_;
  const int width_;
  std::string text_;
  const int mask_;
  const bool mustFill_;
  const uint8_t attr_;
  const CursorState saved_;  // the field's place and the cursor before the edit
  const int lastLine_;
  bool insert_;
  const Pastes pastes_;
  int c_ = 1;
  bool prefix_ = false;
  int exit_ = 0;
};

}  // namespace

void SetEditOptions(UiContext& ui, std::string_view fill, bool functionKeyExit, bool beepOnRefused,
                    bool beepOnFull, bool noWait) {
  if (!fill.empty()) ui.Options.fill = static_cast<uint8_t>(fill[0]);
  ui.Options.functionKeyExit = functionKeyExit;
  ui.Options.beepOnRefused = beepOnRefused;
  ui.Options.beepOnFull = beepOnFull;
  ui.Options.noWait = noWait;
}

void SetEditStart(UiContext& ui, int startPosition, bool autoExit) {
  ui.Options.startPosition = startPosition;
  ui.Options.autoExit = autoExit;
}

int CheckChars(std::string_view text, int mask) {
  for (size_t i = 0; i < text.size(); ++i)
    if (mask & CharClass(static_cast<uint8_t>(text[i]))) return static_cast<int>(i) + 1;
  return 0;
}

int EditLine(UiContext& ui, std::string& text, int& length, int mask, bool mustFill, uint8_t attr,
             Pastes pastes) {
  const size_t width = text.size();
  LineEditor editor(ui, text, mask, mustFill, attr, pastes);
  const int exit = editor.Run(length);
  text = editor.Text();
  length = static_cast<int>(text.size());
  text.resize(width, ' ');
  return exit;
}

void InputField(UiContext& ui, std::string& value, int width, int row, int col, int mask,
                bool mustFill, uint8_t attr, Pastes pastes) {
  width = std::max(width, 0);
  std::string work =
      (value + std::string(static_cast<size_t>(width), ' ')).substr(0, static_cast<size_t>(width));
  const size_t used = value.find_last_not_of(' ');
  int n = used == std::string::npos ? 0 : static_cast<int>(used) + 1;
  CursorState& cursor = ui.console().Cursor();
  cursor.row = row;
  cursor.col = col;
  SetEditStart(ui, n + 1, false);
  SetEditOptions(ui, "-", true, true, true, true);
  int exit = EditLine(ui, work, n, mask, mustFill, attr, pastes);
  if (exit == lastkey::EditorEsc) exit = lastkey::Esc;
  ui.LastKey = exit;
  value = work.substr(0, static_cast<size_t>(n));
}

}  // namespace karv
