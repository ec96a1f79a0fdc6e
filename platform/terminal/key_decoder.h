// Terminal input bytes to BIOS key presses.
//
// Decoding is pure: bytes in, key presses out. At each point of the input a sequence
// is accepted (a key), rejected (a lone Esc; the bytes after it are given back and
// decoded afresh) or swallowed whole (an unknown or unwanted sequence, never typed
// into a field). The forms of xterm, VT220, tmux/screen, rxvt and the Linux console
// are all accepted, whatever TERM says.
#pragma once
#include <cstddef>
#include <optional>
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
  enum Kind { Key, Swallow, NeedMore } kind = NeedMore;
  KeyPress key{};   // for Key
  size_t used = 0;  // bytes taken (Key, Swallow)
};

// Pre: bytes is not empty. expired: no more bytes are coming soon (the Esc wait has
// passed), so an unfinished sequence is settled now. hint: modifiers held on the
// keyboard, applied to keys whose sequence carries none (the Linux console sends
// Ctrl+Left as plain Left).
DecodeStep DecodeOne(std::string_view bytes, bool expired, Mods hint = {});

// A byte queue over DecodeOne.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key from the queued bytes, skipping swallowed sequences; nothing when
  // the queue is empty or holds only the start of a sequence.
  std::optional<KeyPress> Next(Mods hint = {});
  // As Next, but the start of a sequence left in the queue is settled: a lone Esc is
  // the Esc key, an unfinished sequence is dropped.
  std::optional<KeyPress> Expire(Mods hint = {});
  // Bytes of an unfinished sequence wait in the queue.
  bool Waiting() const { return !pending_.empty(); }
  void Clear() { pending_.clear(); }

 private:
  std::optional<KeyPress> Take(bool expired, Mods hint);
  std::string pending_;
};

}  // namespace karv::term
