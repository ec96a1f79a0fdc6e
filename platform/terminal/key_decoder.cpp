#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/terminal/cp437.h"

namespace karv::term {

namespace {

// Keys that have Shift, Ctrl and Alt forms.
// clang-format off
enum Base {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kTab, kEnter, kBackspace, kEsc,
  kBaseCount
};
// clang-format on

struct Variants {
  KeyPress plain, shift, ctrl, alt;
};

// clang-format off
// Each base key with its plain, Shift, Ctrl and Alt key presses, as the BIOS of an
// enhanced keyboard gives them (grey cursor keys reported like the keypad ones).
constexpr std::array<Variants, kBaseCount> kVariants = {{
    {{0, 59},  {0, 84},  {0, 94},  {0, 104}},  // F1
    {{0, 60},  {0, 85},  {0, 95},  {0, 105}},  // F2
    {{0, 61},  {0, 86},  {0, 96},  {0, 106}},  // F3
    {{0, 62},  {0, 87},  {0, 97},  {0, 107}},  // F4
    {{0, 63},  {0, 88},  {0, 98},  {0, 108}},  // F5
    {{0, 64},  {0, 89},  {0, 99},  {0, 109}},  // F6
    {{0, 65},  {0, 90},  {0, 100}, {0, 110}},  // F7
    {{0, 66},  {0, 91},  {0, 101}, {0, 111}},  // F8
    {{0, 67},  {0, 92},  {0, 102}, {0, 112}},  // F9
    {{0, 68},  {0, 93},  {0, 103}, {0, 113}},  // F10
    {{0, 133}, {0, 135}, {0, 137}, {0, 139}},  // F11
    {{0, 134}, {0, 136}, {0, 138}, {0, 140}},  // F12
    {{0, 71},  {0, 71},  {0, 119}, {0, 151}},  // Home
    {{0, 72},  {0, 72},  {0, 141}, {0, 152}},  // Up
    {{0, 73},  {0, 73},  {0, 132}, {0, 153}},  // PgUp
    {{0, 75},  {0, 75},  {0, 115}, {0, 155}},  // Left
    {{0, 77},  {0, 77},  {0, 116}, {0, 157}},  // Right
    {{0, 79},  {0, 79},  {0, 117}, {0, 159}},  // End
    {{0, 80},  {0, 80},  {0, 145}, {0, 154}},  // Down
    {{0, 81},  {0, 81},  {0, 118}, {0, 161}},  // PgDn
    {{0, 82},  {0, 82},  {0, 146}, {0, 162}},  // Ins
    {{0, 83},  {0, 83},  {0, 147}, {0, 163}},  // Del
    {{9, 15},  {0, 15},  {0, 148}, {0, 165}},  // Tab
    {{13, 28}, {13, 28}, {10, 28}, {0, 28}},   // Enter
    {{8, 14},  {8, 14},  {127, 14}, {0, 14}},  // Backspace
    {{27, 1},  {27, 1},  {27, 1},  {0, 1}},    // Esc
}};

// Control bytes 0x00-0x1F. The terminal sends Ctrl+H as the Backspace byte, Ctrl+I as
// Tab, Ctrl+M as Enter and Ctrl+[ as Esc, so those four Ctrl letters arrive as
// Backspace (8/14), Tab (9/15), Enter (13/28) and Esc (27/1). Raw mode turns off ISIG,
// IXON, IEXTEN and ICRNL, so Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O
// and CR all reach this table.
constexpr std::array<KeyPress, 32> kControl = {{
    {0, 0},    // 00 Ctrl+@ / Ctrl+Space: dropped (the BIOS 0/3 would end a field)
    {1, 30},   // 01 Ctrl+A
    {2, 48},   // 02 Ctrl+B
    {3, 46},   // 03 Ctrl+C
    {4, 32},   // 04 Ctrl+D
    {5, 18},   // 05 Ctrl+E
    {6, 33},   // 06 Ctrl+F
    {7, 34},   // 07 Ctrl+G
    {8, 14},   // 08 Ctrl+H = Backspace
    {9, 15},   // 09 Ctrl+I = Tab
    {10, 36},  // 0A Ctrl+J (line feed; some terminals send it for Ctrl+Enter)
    {11, 37},  // 0B Ctrl+K
    {12, 38},  // 0C Ctrl+L
    {13, 28},  // 0D Ctrl+M = Enter
    {14, 49},  // 0E Ctrl+N
    {15, 24},  // 0F Ctrl+O
    {16, 25},  // 10 Ctrl+P
    {17, 16},  // 11 Ctrl+Q
    {18, 19},  // 12 Ctrl+R
    {19, 31},  // 13 Ctrl+S
    {20, 20},  // 14 Ctrl+T
    {21, 22},  // 15 Ctrl+U
    {22, 47},  // 16 Ctrl+V
    {23, 17},  // 17 Ctrl+W
    {24, 45},  // 18 Ctrl+X
    {25, 21},  // 19 Ctrl+Y
    {26, 44},  // 1A Ctrl+Z
    {27, 1},   // 1B Ctrl+[ = Esc (taken before this table: it starts sequences)
    {28, 43},  // 1C Ctrl+Backslash
    {29, 27},  // 1D Ctrl+]
    {30, 7},   // 1E Ctrl+^
    {31, 12},  // 1F Ctrl+_
}};
// clang-format on

// Sequences longer than this without an end are garbage: they are dropped.
constexpr size_t kMaxSequence = 64;
// A reply to a question of the backend is short; a longer string is dropped.
constexpr size_t kMaxReply = 256;
constexpr std::string_view kPasteEnd = "\x1b[201~";

DecodeStep Key(KeyPress k, size_t used) {
  return {DecodeStep::Key, k, used};
}
DecodeStep Swallow(size_t used) {
  return {DecodeStep::Swallow, {}, used};
}
DecodeStep NeedMore() {
  return {};
}
DecodeStep Step(DecodeStep::Kind kind, size_t used) {
  return {kind, {}, used};
}
// The Esc at the start stands alone; what follows is decoded afresh.
DecodeStep LoneEsc() {
  return Key(kVariants[kEsc].plain, 1);
}

KeyPress WithMods(Base b, Mods m) {
  const Variants& v = kVariants[b];
  if (m.alt) return v.alt;
  if (m.ctrl) return v.ctrl;
  if (m.shift) return v.shift;
  return v.plain;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Mods XtermMods(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Alt+key as ESC followed by the key's byte.
std::optional<KeyPress> AltOf(uint8_t c) {
  if (IsLetter(c)) return AltKey(static_cast<char>(c));
  if (c >= '1' && c <= '9') return KeyPress{0, static_cast<uint8_t>(120 + c - '1')};
  switch (c) {
    case '0': return KeyPress{0, 129};
    case '-': return KeyPress{0, 130};
    case '=': return KeyPress{0, 131};
    case 0x7F:
    case 0x08: return kVariants[kBackspace].alt;
    case '\r': return kVariants[kEnter].alt;
    case '\t': return kVariants[kTab].alt;
    default: return std::nullopt;
  }
}

// The key of "ESC [ n ~" (VT220, xterm, rxvt, Linux console).
std::optional<Base> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;  // 7: rxvt
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;  // 8: rxvt
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return std::nullopt;
  }
}

// Shift+F3 .. Shift+F10 of rxvt and the Linux console, which number them on from F12.
std::optional<Base> ShiftedFunctionKey(int n) {
  switch (n) {
    case 25: return kF3;
    case 26: return kF4;
    case 28: return kF5;
    case 29: return kF6;
    case 31: return kF7;
    case 32: return kF8;
    case 33: return kF9;
    case 34: return kF10;
    default: return std::nullopt;
  }
}

// The key of a letter ending "ESC [ ... x" or "ESC O ... x".
std::optional<Base> LetterKey(uint8_t f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return std::nullopt;
  }
}

// rxvt's arrows in lower case: Shift after ESC [, Ctrl after ESC O.
std::optional<Base> RxvtArrow(uint8_t f) {
  switch (f) {
    case 'a': return kUp;
    case 'b': return kDown;
    case 'c': return kRight;
    case 'd': return kLeft;
    default: return std::nullopt;
  }
}

// The keypad in application mode (ESC O p .. ESC O y and friends) types its character.
std::optional<uint8_t> KeypadChar(uint8_t f) {
  if (f >= 'p' && f <= 'y') return static_cast<uint8_t>('0' + f - 'p');
  switch (f) {
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return std::nullopt;
  }
}

// Numeric parameters separated by ';' (empty ones are 0); nothing for other forms
// (private markers, sub-parameters).
std::optional<std::vector<int>> Params(std::string_view p) {
  std::vector<int> out{0};
  for (char c : p) {
    if (c == ';') {
      out.push_back(0);
    } else if (IsDigit(c)) {
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The modifiers a sequence states, or the keyboard's when it states none.
Mods ModsOf(const std::vector<int>& nums, size_t index, Mods hint, bool alt) {
  Mods m = nums.size() > index && nums[index] > 1 ? XtermMods(nums[index]) : hint;
  if (alt) m.alt = true;
  return m;
}

// Pre: b[at] is ESC and b[at + 1] is '['. alt: an ESC came before (Alt held).
DecodeStep DecodeCsi(std::string_view b, size_t at, bool expired, Mods hint, bool alt) {
  size_t i = at + 2;
  if (i == b.size()) return expired ? LoneEsc() : NeedMore();
  if (b[i] == '[') {  // Linux console F1-F5: ESC [ [ A .. E
    if (i + 1 == b.size()) return expired ? Swallow(b.size()) : NeedMore();
    uint8_t f = static_cast<uint8_t>(b[i + 1]);
    if (f >= 'A' && f <= 'E')
      return Key(WithMods(Base(kF1 + f - 'A'), ModsOf({}, 0, hint, alt)), i + 2);
    return Swallow(i + 2);
  }
  size_t j = i;  // parameters 0x30-0x3F
  while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) ++j;
  size_t k = j;  // intermediates 0x20-0x2F; rxvt's '$' right after the parameters ends it
  while (k < b.size() && b[k] >= 0x20 && b[k] <= 0x2F && !(b[k] == '$' && k == j)) ++k;
  if (k == b.size()) {
    if (k - at > kMaxSequence || expired) return Swallow(k);
    return NeedMore();
  }
  auto f = static_cast<uint8_t>(b[k]);
  if (f < 0x40 || f > 0x7E) {
    if (f != '$') return Swallow(k);  // broken off: the bytes from here are given back
  }
  size_t used = k + 1;
  if (b[i] == '?' && f == 'c') return Step(DecodeStep::Reply, used);  // device attributes
  if (k > j && f != '$') return Swallow(used);  // intermediates: replies, not keys
  auto nums = Params(b.substr(i, j - i));
  if (!nums) return Swallow(used);

  if (f == '~' || f == '^' || f == '$' || f == '@') {
    int n = (*nums)[0];
    if (f == '~' && nums->size() == 1 && n == 200) return Step(DecodeStep::PasteStart, used);
    Mods m;
    if (f == '~') {
      m = ModsOf(*nums, 1, hint, alt);
    } else {  // rxvt: ^ Ctrl, $ Shift, @ Ctrl+Shift
      m = {f == '$' || f == '@', f == '^' || f == '@', alt};
    }
    if (auto key = TildeKey(n)) return Key(WithMods(*key, m), used);
    if (auto key = ShiftedFunctionKey(n)) return Key(kVariants[*key].shift, used);
    return Swallow(used);  // a paste's end mark alone, modifyOtherKeys, unknown keys
  }
  // One parameter alone (ESC [ 5 D) is a modifier too; with two the first is 1.
  size_t modIndex = nums->size() == 1 ? 0 : 1;
  if (f == 'Z') return Key(kVariants[kTab].shift, used);
  if (auto key = LetterKey(f)) return Key(WithMods(*key, ModsOf(*nums, modIndex, hint, alt)), used);
  if (auto key = RxvtArrow(f)) return Key(WithMods(*key, Mods{true, false, alt}), used);
  return Swallow(used);  // keypad 5 (E, G), focus reports, mouse, cursor reports ...
}

// Pre: b[at] is ESC and b[at + 1] is 'O'.
DecodeStep DecodeSs3(std::string_view b, size_t at, bool expired, Mods hint, bool alt) {
  size_t i = at + 2;
  if (i == b.size()) {
    if (!expired) return NeedMore();
    return at == 0 ? Key(AltKey('O'), 2) : LoneEsc();
  }
  size_t j = i;  // an old xterm puts the modifier here: ESC O 5 D
  while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) ++j;
  if (j == b.size()) return expired || j - at > kMaxSequence ? Swallow(j) : NeedMore();
  auto f = static_cast<uint8_t>(b[j]);
  if (f < 0x40 || f > 0x7E) {
    if (j == i) return at == 0 ? Key(AltKey('O'), 2) : LoneEsc();
    return Swallow(j);
  }
  size_t used = j + 1;
  auto nums = Params(b.substr(i, j - i));
  if (!nums) return Swallow(used);
  size_t modIndex = nums->size() - 1;
  if (auto key = LetterKey(f)) return Key(WithMods(*key, ModsOf(*nums, modIndex, hint, alt)), used);
  if (auto key = RxvtArrow(f)) return Key(WithMods(*key, Mods{false, true, alt}), used);
  if (f == 'M') return Key(kVariants[kEnter].plain, used);
  if (auto c = KeypadChar(f)) return Key(CharKey(*c), used);
  return Swallow(used);
}

// Pre: b starts with ESC P and a digit: a device control string, which the terminal
// sends only as a reply (DECRQSS). It ends at ESC \; an ESC before anything else
// breaks it off, and the bytes from there are decoded afresh.
DecodeStep DecodeDcs(std::string_view b, bool expired) {
  for (size_t i = 2; i < b.size(); ++i) {
    if (b[i] != 0x1B) continue;
    if (i + 1 == b.size()) break;
    if (b[i + 1] == '\\') return Step(DecodeStep::Reply, i + 2);
    return Swallow(i);
  }
  if (expired || b.size() > kMaxReply) return Swallow(b.size());
  return NeedMore();
}

// Pre: b[0] is ESC.
DecodeStep DecodeEscape(std::string_view b, bool expired, Mods hint) {
  if (b.size() == 1) return expired ? LoneEsc() : NeedMore();
  auto c = static_cast<uint8_t>(b[1]);
  if (c == 'P') {  // a reply, or Alt+Shift+P
    if (b.size() == 2 && !expired) return NeedMore();
    if (b.size() > 2 && IsDigit(static_cast<uint8_t>(b[2]))) return DecodeDcs(b, expired);
  }
  if (c == '[') return DecodeCsi(b, 0, expired, hint, false);
  if (c == 'O') return DecodeSs3(b, 0, expired, hint, false);
  if (c == 0x1B) {  // ESC ESC [ ... : Alt with a sequence key (rxvt, tmux)
    if (b.size() == 2) return expired ? LoneEsc() : NeedMore();
    if (b[2] == '[') return DecodeCsi(b, 1, expired, hint, true);
    if (b[2] == 'O') return DecodeSs3(b, 1, expired, hint, true);
    return LoneEsc();
  }
  if (auto k = AltOf(c)) return Key(*k, 2);
  return LoneEsc();
}

// The CP437 code a character outside ASCII is typed as; nothing for those the code
// page lacks, and for the glyphs of control codes (a smiley must not act as Ctrl+A).
std::optional<uint8_t> TypedCode(char32_t cp) {
  auto code = UnicodeToCp437(cp);
  if (!code || *code < 0x80) return std::nullopt;
  return code;
}

// Pre: b[0] >= 0x80. Typed characters outside ASCII come as UTF-8; those the code page
// has arrive as their CP437 codes, the rest are refused.
DecodeStep DecodeUtf8(std::string_view b, bool expired) {
  const Utf8 u = ReadUtf8(b, 0);
  if (u.state == Utf8::Short) return expired ? Swallow(u.used) : NeedMore();
  if (u.state == Utf8::Bad) return Swallow(u.used);
  if (auto code = TypedCode(u.cp)) return Key(CharKey(*code), u.used);
  return Step(DecodeStep::Unmappable, u.used);
}

}  // namespace

DecodeStep DecodeOne(std::string_view b, bool expired, Mods hint) {
  auto c = static_cast<uint8_t>(b[0]);
  if (c == 0x1B) return DecodeEscape(b, expired, hint);
  if (c == 0x7F) return Key(kVariants[kBackspace].plain, 1);
  // The Linux console sends Shift+Tab as a plain Tab; its keyboard state tells.
  if (c == '\t') return Key(hint.shift ? kVariants[kTab].shift : kVariants[kTab].plain, 1);
  if (c < 0x20) {
    if (kControl[c].ch == 0) return Swallow(1);
    return Key(kControl[c], 1);
  }
  if (c < 0x80) return Key(CharKey(c), 1);
  return DecodeUtf8(b, expired);
}

Paste PasteText(std::string_view b, bool cut) {
  Paste paste;
  paste.lost = cut;
  size_t blanks = 0;  // line breaks and tabs not yet followed by a character
  auto put = [&](uint8_t code) {
    paste.text.append(blanks, ' ');
    blanks = 0;
    paste.text += static_cast<char>(code);
  };
  for (size_t i = 0; i < b.size();) {
    auto c = static_cast<uint8_t>(b[i]);
    if (c == '\r' || c == '\n' || c == '\t') {
      ++blanks;
      i += (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ? 2 : 1;
    } else if (c < 0x20 || c == 0x7F) {
      paste.lost = true;
      ++i;
    } else if (c < 0x80) {
      put(c);
      ++i;
    } else {
      const Utf8 u = ReadUtf8(b, i);
      auto code = u.state == Utf8::Ok ? TypedCode(u.cp) : std::nullopt;
      if (code)
        put(*code);
      else
        paste.lost = true;
      i += u.used;
    }
  }
  return paste;
}

std::ostream& operator<<(std::ostream& os, const Decoded& d) {
  switch (d.kind) {
    case Decoded::Key: return os << d.key;
    case Decoded::Unmappable: return os << "Refused";
    case Decoded::Pasted:
      return os << "Paste(\"" << d.paste.text << "\"" << (d.paste.lost ? ", lost)" : ")");
    case Decoded::Reply: return os << "Reply(" << d.reply.size() << " bytes)";
  }
  return os;
}

std::optional<Decoded> KeyDecoder::Take(bool expired, Mods hint) {
  while (!pending_.empty() || pasting_) {
    if (pasting_) return TakePaste();
    const DecodeStep step = DecodeOne(pending_, expired, hint);
    if (step.kind == DecodeStep::NeedMore) return std::nullopt;
    Decoded out(Decoded::Key);
    switch (step.kind) {
      case DecodeStep::Key: out = Decoded(step.key); break;
      case DecodeStep::Reply:
        out = Decoded(Decoded::Reply);
        out.reply = pending_.substr(0, step.used);
        break;
      case DecodeStep::Unmappable: out = Decoded(Decoded::Unmappable); break;
      case DecodeStep::PasteStart:
        pasting_ = true;
        pasted_.clear();
        cut_ = false;
        break;
      default: break;
    }
    pending_.erase(0, step.used);
    if (step.kind == DecodeStep::Unmappable) {
      // The rest of the run goes with it: one refusal for one thing typed.
      for (DecodeStep more; !pending_.empty(); pending_.erase(0, more.used)) {
        more = DecodeOne(pending_, expired, hint);
        if (more.kind != DecodeStep::Unmappable) break;
      }
    }
    if (step.kind == DecodeStep::Key || step.kind == DecodeStep::Reply ||
        step.kind == DecodeStep::Unmappable)
      return out;
  }
  return std::nullopt;
}

void KeyDecoder::KeepPasted(std::string_view bytes) {
  const size_t room = kMaxPasteBytes - pasted_.size();
  if (bytes.size() > room) cut_ = true;
  pasted_.append(bytes.substr(0, room));
}

std::optional<Decoded> KeyDecoder::TakePaste() {
  const size_t end = pending_.find(kPasteEnd);
  if (end == std::string::npos) {
    // Keep back a tail that may be the start of the end mark.
    size_t keep = pending_.size();
    for (size_t n = std::min(kPasteEnd.size() - 1, pending_.size()); n > 0; --n) {
      if (kPasteEnd.starts_with(std::string_view(pending_).substr(pending_.size() - n))) {
        keep = pending_.size() - n;
        break;
      }
    }
    KeepPasted(std::string_view(pending_).substr(0, keep));
    pending_.erase(0, keep);
    return std::nullopt;
  }
  KeepPasted(std::string_view(pending_).substr(0, end));
  pending_.erase(0, end + kPasteEnd.size());
  pasting_ = false;
  Decoded out(Decoded::Pasted);
  out.paste = PasteText(pasted_, cut_);
  pasted_.clear();
  return out;
}

std::optional<Decoded> KeyDecoder::EndPaste() {
  if (!pasting_) return std::nullopt;
  KeepPasted(pending_);
  pending_.clear();
  pending_ += kPasteEnd;  // as if it had come
  return TakePaste();
}

void KeyDecoder::Clear() {
  pending_.clear();
  pasting_ = false;
  pasted_.clear();
  cut_ = false;
}

std::optional<Decoded> KeyDecoder::Next(Mods hint) {
  return Take(false, hint);
}

std::optional<Decoded> KeyDecoder::Expire(Mods hint) {
  return Take(true, hint);
}

}  // namespace karv::term
