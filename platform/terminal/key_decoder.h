// Terminal input bytes to BIOS key presses.
//
// Decoding is pure: bytes in, key presses out. At each point of the input a sequence
// is accepted (a key), rejected (a lone Esc; the bytes after it are given back and
// decoded afresh) or swallowed whole (an unknown or unwanted sequence, never typed
// into a field). The forms of xterm, VT220, tmux/screen, rxvt and the Linux console
// are all accepted, whatever TERM says.
//
// Besides keys come: a typed character that code page 437 lacks (refused, not typed),
// a bracketed paste (its text as one piece, never as keys), and the terminal's replies
// to the backend's questions (handed over whole, never as keys, however late).
#pragma once
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace karv::term {

// Modifier keys held, as a sequence reports them or as the Linux console's keyboard
// state tells.
struct Mods {
  bool shift = false, ctrl = false, alt = false;
  bool operator==(const Mods&) const = default;
};

// One step of decoding at the start of a byte string.
struct DecodeStep {
  // Unmappable: a character with no CP437 form; PasteStart: the mark before a paste;
  // Reply: an answer of the terminal (DECRQSS, device attributes).
  enum Kind { Key, Swallow, NeedMore, Unmappable, PasteStart, Reply } kind = NeedMore;
  KeyPress key{};   // for Key
  size_t used = 0;  // bytes taken (all but NeedMore)
};

// Pre: bytes is not empty. expired: no more bytes are coming soon (the Esc wait has
// passed), so an unfinished sequence is settled now. hint: modifiers held on the
// keyboard, applied to keys whose sequence carries none (the Linux console sends
// Ctrl+Left as plain Left).
DecodeStep DecodeOne(std::string_view bytes, bool expired, Mods hint = {});

// The text of a paste's bytes (UTF-8) as it is typed into a field: CP437 codes 32-255,
// every line break (CR LF, CR or LF) and tab inside it a blank, those at its end gone.
// Characters the code page lacks and other control bytes are left out; cut: the paste
// was longer than was kept. Either makes lost true.
Paste PasteText(std::string_view bytes, bool cut);

// What the decoder gives: a key, a refused character, a paste or a reply.
struct Decoded {
  enum Kind { Key, Unmappable, Pasted, Reply } kind = Key;
  KeyPress key{};
  Paste paste{};                   // Pasted
  std::string reply;               // Reply: its bytes
  Decoded(KeyPress k) : key(k) {}  // NOLINT: a key is the common case
  Decoded(Kind k) : kind(k) {}     // NOLINT
  bool operator==(const Decoded&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Decoded& d);

// Bytes of a paste kept at most; a field is never wider than a row.
constexpr size_t kMaxPasteBytes = 4096;

// A byte queue over DecodeOne.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next input from the queued bytes, skipping swallowed sequences; nothing when
  // the queue is empty or holds only the start of a sequence or of a paste. A run of
  // refused characters (an emoji with its modifiers) comes as one.
  std::optional<Decoded> Next(Mods hint = {});
  // As Next, but the start of a sequence left in the queue is settled: a lone Esc is
  // the Esc key, an unfinished sequence is dropped. A paste waits for its end mark.
  std::optional<Decoded> Expire(Mods hint = {});
  // A paste whose end mark has not come (the terminal went quiet): what came of it.
  std::optional<Decoded> EndPaste();
  // Bytes of an unfinished sequence or paste wait in the queue.
  bool Waiting() const { return !pending_.empty() || pasting_; }
  bool Pasting() const { return pasting_; }
  void Clear();

 private:
  std::optional<Decoded> Take(bool expired, Mods hint);
  std::optional<Decoded> TakePaste();  // Pre: pasting_.
  void KeepPasted(std::string_view bytes);
  std::string pending_;
  bool pasting_ = false;
  std::string pasted_;  // the paste so far, at most kMaxPasteBytes
  bool cut_ = false;    // more came than was kept
};

}  // namespace karv::term
