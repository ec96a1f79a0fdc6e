// The compressor: a dictionary of (string code, byte) pairs found by a hash of the
// string's content, and a bit writer that stores whole 64-bit words.
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/files/lzw.h"
#include "common/files/lzw_bits.h"

namespace karv {

using namespace lzw;

namespace {

// The pairs of the dictionary. The stream depends only on which pairs have a code,
// never on where a pair is kept, so any exact table writes the same bytes.
//
// A string of one byte and the byte after it index their code directly. Longer
// strings are kept by a hash of their bytes, not of (code, byte): that hash follows
// the input alone, so the loads for the next bytes start before the current lookup
// has answered. A slot holds only a code; the pair that code stands for is kept by
// code, which makes the slots small enough to keep 131,072 of them for at most
// 16,126 entries, so that a string is nearly always at its home slot. A bitmap
// small enough to stay in the nearest cache tells which slots are taken: most
// missing strings are known to be missing without waiting for the table, and a
// clear only wipes the bitmap. Open addressing, linear probing.
class Dictionary {
 public:
  static constexpr uint32_t kBits = 17;
  static constexpr uint32_t kSlots = 1u << kBits;

  void Clear() {
    std::fill(std::begin(taken_), std::end(taken_), 0);
    std::fill(std::begin(pairs_), std::end(pairs_), 0);
  }

  // Strings of one byte: the code of (byte, next byte), 0 when it has none.
  uint16_t Pair(uint32_t key) const { return pairs_[key]; }
  void PutPair(uint32_t key, uint16_t code) { pairs_[key] = code; }

  // The content hash of a string one byte longer; Extend(0, b) is that of b alone.
  static uint64_t Extend(uint64_t hash, uint32_t byte) {
    return (hash + byte + 1) * 0x9E3779B97F4A7C15ull;
  }
  // Slots are size_t: the loop then indexes with them as they are, where 32-bit slots
  // cost copies to widen them (three instructions fewer per input byte).
  static size_t Home(uint64_t hash) { return static_cast<size_t>(hash >> (64 - kBits)); }
  bool Taken(size_t slot) const { return (taken_[slot / 64] >> (slot % 64)) & 1; }
  // The slot holding key, or the free slot where it would go.
  size_t Find(size_t home, uint32_t key) const {
    size_t i = home;
    while (Taken(i) && keyOf_[slots_[i]] != key) i = (i + 1) & (kSlots - 1);
    return i;
  }
  bool Holds(size_t slot) const { return Taken(slot); }
  // Pre: Taken(slot).
  bool Has(size_t slot, uint32_t key) const { return keyOf_[slots_[slot]] == key; }
  uint16_t Code(size_t slot) const { return slots_[slot]; }
  // Pre: slot is free.
  void Put(size_t slot, uint32_t key, uint16_t code) {
    taken_[slot / 64] |= uint64_t{1} << (slot % 64);
    slots_[slot] = code;
    keyOf_[code] = key;
  }

 private:
  // Only a taken slot, and the key of a code stored since the last clear, are ever
  // read.
  uint16_t slots_[kSlots];
  uint32_t keyOf_[kMaxCode + 1];  // (string code << 8) | byte
  uint64_t taken_[kSlots / 64];
  uint16_t pairs_[1 << 16];
};

class Compressor {
 public:
  Compressor(ByteSource& in, ByteSink& out) : in_(in), out_(out) { dict_.Clear(); }
  int Run(CodecCounts* counts);

 private:
  static constexpr size_t kNotLookedUp = ~size_t{0};
  // What writing a code changes. Block works on a copy of its own, which the compiler
  // can keep in registers, and puts it back around the rare calls that need it here.
  struct State {
    uint32_t next = kFirstEntry;  // N
    uint32_t maxCode = 511;       // M = 2^w - 1
    int width = kMinWidth;        // w
    // Input bytes counted when the ratio is next checked, from the start (the
    // checkpoint counts from the last clear).
    uint64_t checkAt = 750;
    BitWriter::Cursor out;
  };
  void Block(const uint8_t* data, size_t size);
  void AfterCode(uint64_t seen);
  void Clear(uint64_t seen);

  ByteSource& in_;
  ByteSink& out_;
  Dictionary dict_;
  BitWriter bits_;
  State st_;
  uint32_t s_ = 0;     // code of the bytes read but not yet written
  uint64_t hash_ = 0;  // content hash of the string of s_
  // Input bytes are counted from the second one on, output bytes as they fill; the
  // counts that decide a clear start again at each clear.
  uint64_t seen_ = 0, inAtClear_ = 0, outAtClear_ = 0;
  uint64_t lastRatio_ = 100;
  uint64_t clears_ = 0;
  uint8_t inBuf_[kIoBlock];
};

void Compressor::Clear(uint64_t seen) {
  bits_.Put(st_.out, kClearCode, kMaxWidth);
  st_.width = kMinWidth;
  st_.maxCode = 511;
  st_.next = kFirstEntry;
  inAtClear_ = seen;
  outAtClear_ = bits_.Bytes(st_.out);
  lastRatio_ = 100;
  dict_.Clear();
  ++clears_;
}

// Pre: a code has just been written, a pair stored if there was room, and N > M.
// seen: the input bytes counted so far.
void Compressor::AfterCode(uint64_t seen) {
  if (st_.width < kMaxWidth) {
    ++st_.width;
    st_.maxCode = (1u << st_.width) - 1;
    return;
  }
  if (seen <= st_.checkAt) return;
  // 64-bit counts: the output bytes times 100 would overflow 32 bits after 43 MB.
  uint64_t ratio = (bits_.Bytes(st_.out) - outAtClear_) * 100 / (seen - inAtClear_);
  if (ratio > lastRatio_)
    Clear(seen);
  else
    lastRatio_ = ratio;
  st_.checkAt = seen + 750;  // 750 bytes on, counted from a clear made here or not
}

void Compressor::Block(const uint8_t* data, size_t size) {
  State st = st_;
  uint32_t s = s_;
  uint64_t hash = hash_;
  size_t i = 0;
  while (i < size) {
    uint32_t b = data[i];
    uint32_t key = (s << 8) | b;
    uint64_t longer = Dictionary::Extend(hash, b);
    size_t slot = kNotLookedUp;
    if (s < 256) {
      const uint32_t code = dict_.Pair(key);
      if (!code) goto miss;
      s = code;
      hash = longer;
      ++i;
    }
    // Longer strings, as far as the dictionary holds them.
    for (; i < size; ++i) {
      b = data[i];
      key = (s << 8) | b;
      longer = Dictionary::Extend(hash, b);
      const size_t home = Dictionary::Home(longer);
      if (!dict_.Taken(home)) {
        slot = home;
        goto miss;
      }
      slot = home;
      if (!dict_.Has(home, key)) [[unlikely]] {
        slot = dict_.Find(home, key);
        if (!dict_.Holds(slot)) goto miss;
      }
      s = dict_.Code(slot);
      hash = longer;
    }
    break;
  miss:
    // The string s ends before b: (s, b) gets the next code if there is room, and s
    // goes out; b starts the next string.
    if (st.next <= st.maxCode) {
      const auto code = static_cast<uint16_t>(st.next++);
      if (s < 256) {
        dict_.PutPair(key, code);
      } else {
        if (slot == kNotLookedUp) slot = dict_.Find(Dictionary::Home(longer), key);
        dict_.Put(slot, key, code);
      }
    }
    bits_.Put(st.out, s, st.width);
    // With the dictionary full, a ratio check only at each checkpoint.
    const uint64_t seen = seen_ + i + 1;
    const bool afterCode = st.next > st.maxCode && (st.width < kMaxWidth || seen > st.checkAt);
    if (afterCode || BitWriter::Full(st.out)) [[unlikely]] {
      st_ = st;
      if (afterCode) AfterCode(seen);
      // A failed sink keeps its status, which stops the run after this block.
      if (BitWriter::Full(st_.out)) bits_.Flush(st_.out, out_);
      st = st_;
    }
    s = b;
    hash = Dictionary::Extend(0, b);
    ++i;
  }
  seen_ += size;
  st_ = st;
  s_ = s;
  hash_ = hash;
}

int Compressor::Run(CodecCounts* counts) {
  bool haveString = false;
  uint64_t total = 0;
  int st = status::Ok;
  for (;;) {
    size_t got = 0;
    if ((st = in_.Read(inBuf_, kIoBlock, got)) != status::Ok || got == 0) break;
    total += got;
    size_t skip = 0;
    if (!haveString) {
      s_ = inBuf_[0];
      hash_ = Dictionary::Extend(0, s_);
      haveString = true;
      skip = 1;
    }
    Block(inBuf_ + skip, got - skip);
    if ((st = bits_.error()) != status::Ok) break;
  }
  if (st == status::Ok) {
    if (haveString) {
      bits_.Put(st_.out, s_, st_.width);
      if (st_.next == st_.maxCode && st_.width < kMaxWidth) ++st_.width;
    }
    for (int i = 0; i < 4; ++i) bits_.Put(st_.out, kEndCode, st_.width);
    // The last incomplete byte of the fourth end code is dropped.
    st = bits_.Flush(st_.out, out_);
  }
  if (counts) *counts = {total, bits_.Bytes(st_.out), clears_};
  return st;
}

}  // namespace

int CompressStream(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  auto c = std::make_unique<Compressor>(in, out);
  return c->Run(counts);
}

}  // namespace karv
