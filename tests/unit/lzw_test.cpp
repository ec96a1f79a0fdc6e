#include "common/files/lzw.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/files/lzw_expander.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The width of the k-th code (1-based) since the start or the last clear: 9 bits for
// codes 1-254, then each width for twice as many codes as the one before, up to 14.
int WidthOf(int k) {
  int bound = 254, width = 9;
  while (k > bound && width < 14) bound += 1 << width++;
  return width;
}

// Reads a stream's codes by the width rule alone, through the four end codes.
// tailBits: bits after the fourth end code, negative when its last bits were dropped.
struct ParsedStream {
  std::vector<int> codes;  // without the end codes
  std::vector<int> widths;
  int endWidth = 0, endCodes = 0;
  long tailBits = 99;
};

ParsedStream ParseCodes(const std::string& stream) {
  ParsedStream p;
  const size_t total = stream.size() * 8;
  size_t bit = 0;
  auto take = [&](int w) {
    int c = 0;
    for (int i = 0; i < w; ++i, ++bit) {
      int b = bit < total ? (static_cast<uint8_t>(stream[bit / 8]) >> (7 - bit % 8)) & 1 : 1;
      c = (c << 1) | b;
    }
    return c;
  };
  int k = 0;
  while (p.endCodes < 4) {
    int w = WidthOf(k + 1);
    if (bit + w > total) {
      // The fourth end code loses its last incomplete byte: what is left of it must be
      // the top bits of 257.
      size_t kept = total - bit;
      if (p.endCodes == 3 && w - kept < 8 &&
          (take(w) >> (w - kept)) == (lzw::kEndCode >> (w - kept))) {
        ++p.endCodes;
        p.tailBits = static_cast<long>(kept) - w;
      }
      break;
    }
    int c = take(w);
    if (c == lzw::kEndCode) {
      ++p.endCodes;
      p.endWidth = w;  // all four have the width of the code after the last one
      if (p.endCodes == 4) p.tailBits = static_cast<long>(total - bit);
      continue;
    }
    if (p.endCodes) break;  // something between end codes: not a stream of ours
    ++k;
    p.codes.push_back(c);
    p.widths.push_back(w);
    if (c == lzw::kClearCode) k = 0;
  }
  return p;
}

// Packs codes by the width rule, as a stream ends: four end codes, the last partial byte
// dropped.
std::string PackCodes(const std::vector<int>& codes) {
  std::string out;
  uint64_t bits = 0;
  int count = 0, k = 0;
  auto put = [&](int c, int w) {
    bits = (bits << w) | static_cast<uint64_t>(c);
    count += w;
    while (count >= 8) {
      out += static_cast<char>((bits >> (count - 8)) & 0xFF);
      count -= 8;
    }
  };
  for (int c : codes) {
    put(c, WidthOf(++k));
    if (c == lzw::kClearCode) k = 0;
  }
  int endWidth = WidthOf(k + 1);
  for (int i = 0; i < 4; ++i) put(lzw::kEndCode, endWidth);
  return out;
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Words drawn from a small vocabulary: compresses well, and fills the dictionary.
std::string WordText(size_t n, uint32_t seed) {
  static const char* kWords[] = {
      "invoice", "customer", "the", "of",  "and", "total",  "tax",  "paid",  "account",  "balance",
      "order",   "shipped",  "to",  "for", "net", "thirty", "days", "price", "quantity", "item"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % std::size(kWords)];
    s += rng() % 9 == 0 ? ".\r\n" : " ";
  }
  s.resize(n);
  return s;
}

// Fixed-width customer records of 80 bytes.
std::string Records(int n) {
  std::string records;
  for (int i = 0; i < n; ++i) {
    std::string r = "CUST" + std::to_string(100000 + i * 7) + "  SMITH & SONS";
    r.resize(60, ' ');
    r += std::to_string(i * 1234 % 99991) + ".00\r\n";
    r.resize(80, ' ');
    records += r;
  }
  return records;
}

// The compressor with the table of 18,999 slots and the probe it was first described
// with, which steps only through part of the table and so can loop for ever on a pair
// that is not there; nullopt when it would. Where it ends, its bytes are the reference.
std::optional<std::string> DescribedCompressor(const std::string& in) {
  struct Slot {
    int code = -1, prefix = 0, byte = 0;
  };
  std::vector<Slot> table(18999);
  std::string out;
  uint32_t bits = 0;
  int count = 0, next = 258, width = 9, maxCode = 511;
  uint64_t inCount = 0, outCount = 0, checkpoint = 750, lastRatio = 100;
  auto put = [&](uint32_t c, int w) {
    bits |= c << (32 - w - count);
    for (count += w; count >= 8; count -= 8, bits <<= 8, ++outCount) out += char(bits >> 24);
  };
  auto find = [&](int s, int b) -> int {
    int i = (b << 6) ^ s, d = i == 0 ? 1 : 18999 - i;
    for (int steps = 0; steps < 20000; ++steps) {
      if (table[i].code < 0 || (table[i].prefix == s && table[i].byte == b)) return i;
      if ((i -= d) < 0) i += 18999;
    }
    return -1;
  };
  if (!in.empty()) {
    int s = static_cast<uint8_t>(in[0]);
    for (size_t p = 1; p < in.size(); ++p) {
      int b = static_cast<uint8_t>(in[p]);
      ++inCount;
      int i = find(s, b);
      if (i < 0) return std::nullopt;
      if (table[i].code >= 0) {
        s = table[i].code;
        continue;
      }
      if (next <= maxCode) table[i] = {next++, s, b};
      put(s, width);
      s = b;
      if (next <= maxCode) continue;
      if (width < 14) {
        maxCode = (1 << ++width) - 1;
      } else if (inCount > checkpoint) {
        uint64_t ratio = outCount * 100 / inCount;
        if (ratio > lastRatio) {
          put(256, 14);
          width = 9, maxCode = 511, next = 258, inCount = outCount = 0, lastRatio = 100;
          for (Slot& slot : table) slot.code = -1;
        } else {
          lastRatio = ratio;
        }
        checkpoint = inCount + 750;
      }
    }
    put(s, width);
    if (next == maxCode && width < 14) ++width;
  }
  for (int i = 0; i < 4; ++i) put(257, width);
  return out;
}

std::string RoundTrip(const std::string& in, int* st) {
  std::string out;
  *st = ExpandBytes(CompressBytes(in), out);
  return out;
}

TEST(Lzw, EmptyInputIsFourNineBitEndCodes) {
  std::string stream = CompressBytes("");
  EXPECT_EQ(stream, std::string("\x80\xC0\x60\x30", 4));
  std::string out = "x";
  EXPECT_EQ(ExpandBytes(stream, out), 0);
  EXPECT_EQ(out, "");
}

TEST(Lzw, PacksCodesMostSignificantBitFirst) {
  // 'A' (65), entry 258 = "AA", then the end codes, all 9 bits: 54 bits, 6 bytes kept.
  EXPECT_EQ(CompressBytes("AAA"), std::string("\x20\xC0\xA0\x30\x18\x0C", 6));
}

TEST(Lzw, WritesTheBytesOfTheDescribedTableWhereverThatEnds) {
  // Only which pairs the dictionary holds shapes the stream, so a different exact table
  // writes the same bytes. The described one loops on random bytes of 20 KB.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (const std::string& in : {std::string(), all, WordText(8000, 20), RandomBytes(8000, 21),
                                std::string(300'000, '\0'), WordText(5000, 22) + all}) {
    std::optional<std::string> reference = DescribedCompressor(in);
    ASSERT_TRUE(reference) << in.size();
    EXPECT_TRUE(CompressBytes(in) == *reference) << in.size();
  }
  EXPECT_FALSE(DescribedCompressor(RandomBytes(20'000, 23)));
}

TEST(Lzw, CodeWidthsGrowAtTheBoundaries) {
  // Ascending bytes have no repeated pair, so every byte is one literal code. 254 codes
  // end with the dictionary at 511 = M: the end codes are already 10 bits wide.
  for (int n : {1, 253, 254, 255, 256}) {
    std::string in;
    for (int i = 0; i < n; ++i) in += static_cast<char>(i);
    ParsedStream p = ParseCodes(CompressBytes(in));
    ASSERT_EQ(p.codes.size(), static_cast<size_t>(n)) << n;
    for (int i = 0; i < n; ++i) EXPECT_EQ(p.codes[i], i) << n;
    EXPECT_EQ(p.endCodes, 4) << n;
    EXPECT_EQ(p.endWidth, n >= 254 ? 10 : 9) << n;
    // Whole bytes only: fewer than 8 bits of the fourth end code dropped, none added.
    EXPECT_GT(p.tailBits, -8) << n;
    EXPECT_LE(p.tailBits, 0) << n;
  }
}

TEST(Lzw, RepeatedByteGrowsTheStringByOneBytePerCode) {
  ParsedStream p = ParseCodes(CompressBytes(std::string(55, 'z')));  // 1 + 2 + ... + 10
  EXPECT_EQ(p.codes, (std::vector<int>{'z', 258, 259, 260, 261, 262, 263, 264, 265, 266}));
}

TEST(Lzw, ClearCodeOnlyWhenTheRatioGetsWorse) {
  // Text fills the dictionary and keeps compressing better: no clear. Random bytes after
  // it make the ratio worse at a check: a clear at 14 bits, then 9-bit codes again.
  std::string text = WordText(400'000, 1);
  ParsedStream p = ParseCodes(CompressBytes(text + text));
  ASSERT_EQ(p.endCodes, 4);
  EXPECT_EQ(std::count(p.codes.begin(), p.codes.end(), lzw::kClearCode), 0);
  EXPECT_EQ(*std::max_element(p.codes.begin(), p.codes.end()), lzw::kMaxCode);

  std::string mixed = text + RandomBytes(200'000, 2);
  std::string stream = CompressBytes(mixed);
  p = ParseCodes(stream);
  ASSERT_EQ(p.endCodes, 4);
  auto clear = std::find(p.codes.begin(), p.codes.end(), lzw::kClearCode);
  ASSERT_NE(clear, p.codes.end());
  size_t at = clear - p.codes.begin();
  EXPECT_EQ(p.widths[at], 14);
  EXPECT_EQ(p.widths[at + 1], 9);
  std::string out;
  EXPECT_EQ(ExpandBytes(stream, out), 0);
  EXPECT_TRUE(out == mixed);
}

TEST(Lzw, RandomBytesClearRepeatedly) {
  std::string in = RandomBytes(300'000, 3);
  CodecCounts counts;
  std::string stream = CompressBytes(in, &counts);
  ParsedStream p = ParseCodes(stream);
  ASSERT_EQ(p.endCodes, 4);
  long clears = std::count(p.codes.begin(), p.codes.end(), lzw::kClearCode);
  EXPECT_GE(clears, 2);
  EXPECT_EQ(counts.clears, static_cast<uint64_t>(clears));
  EXPECT_EQ(counts.in, in.size());
  EXPECT_EQ(counts.out, stream.size());
}

TEST(Lzw, RoundTripsGiveTheSameBytes) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"one byte", "Q"},
      {"two bytes", "AB"},
      {"all byte values", all + all + all},
      {"one block", RandomBytes(4096, 4)},
      {"block and one", RandomBytes(4097, 5)},
      {"zeros", std::string(100'000, '\0')},
      {"high bytes", std::string(5000, '\xFF')},
      {"random", RandomBytes(500'000, 6)},
      {"text", WordText(700'000, 7)},
      {"records", Records(3000)},
      {"text then random then text",
       WordText(300'000, 8) + RandomBytes(100'000, 9) + WordText(300'000, 10)},
  };
  for (const Case& c : cases) {
    int st = 1;
    std::string out = RoundTrip(c.bytes, &st);
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_TRUE(out == c.bytes) << c.name << ": " << out.size() << " of " << c.bytes.size();
  }
}

TEST(Lzw, LongRunOfEqualBytesRestores) {
  // Nine million equal bytes (the empty records of a preallocated file) make strings of
  // more than 4,000 bytes.
  std::string run(9'000'000, ' ');
  std::string stream = CompressBytes(run);
  ParsedStream p = ParseCodes(stream);
  EXPECT_GT(p.codes.size(), 4001u);
  std::string out;
  EXPECT_EQ(ExpandBytes(stream, out), 0);
  EXPECT_TRUE(out == run) << out.size();
}

TEST(Lzw, LongestStringOfTheDictionaryExpands) {
  // Every code is the entry being defined, so entry 16383 is a string of 16,127 bytes.
  std::vector<int> codes{'x'};
  for (int c = lzw::kFirstEntry; c <= lzw::kMaxCode; ++c) codes.push_back(c);
  std::string stream = PackCodes(codes);
  MemorySource in(stream);
  CountingSink sink;
  EXPECT_EQ(ExpandStream(in, sink), 0);
  uint64_t n = codes.size();
  EXPECT_EQ(sink.count, n * (n + 1) / 2);
}

TEST(Lzw, BytesAfterTheEndCodeAreIgnored) {
  std::string in = WordText(20'000, 11);
  std::string out;
  EXPECT_EQ(ExpandBytes(CompressBytes(in) + RandomBytes(777, 12), out), 0);
  EXPECT_TRUE(out == in);
}

TEST(Lzw, CutStreamFails) {
  // Short of the last eight bytes the last data code is cut, whatever the end width.
  for (const std::string& in : {WordText(3000, 13), RandomBytes(40'000, 14)}) {
    std::string stream = CompressBytes(in);
    for (size_t len = 0; len + 8 <= stream.size(); len += len < 3000 ? 1 : 997) {
      std::string out;
      ASSERT_EQ(ExpandBytes(stream.substr(0, len), out), -1) << len << " of " << stream.size();
    }
  }
}

// The expander is built for more than one instruction set; each must give the same
// status and bytes.
struct Expansion {
  int status;
  std::string bytes;
  bool operator==(const Expansion&) const = default;
};

std::vector<Expansion> ExpandWithEach(const std::string& stream) {
  std::vector<Expansion> results;
  auto run = [&](int (*expand)(ByteSource&, ByteSink&, CodecCounts*)) {
    MemorySource in(stream);
    StringSink out;
    int st = expand(in, out, nullptr);
    results.push_back({st, std::move(out.bytes)});
  };
  run(&lzw::ExpandPlain);
  if (lzw::HaveSsse3()) run(&lzw::ExpandSsse3);
  return results;
}

TEST(Lzw, DamagedStreamsEndWithAStatus) {
  // Codes past the entry being defined, a prefix table that loops, random bytes and
  // real streams with one bit flipped: the expander neither hangs nor reads outside
  // what it has written; it ends in 0 (garbage out) or -1, the same in every build.
  std::vector<std::string> streams = {PackCodes({'a', 300, 400, 258, 259, 301, 300}),
                                      PackCodes({300, 258, 259, 256, 257, 260, 999}),
                                      std::string(5000, '\xFF'), std::string(5000, '\0')};
  for (uint32_t seed = 0; seed < 200; ++seed) streams.push_back(RandomBytes(1 + seed * 37, seed));
  for (const std::string& in : {WordText(30'000, 24), Records(300), std::string(200'000, 'z')}) {
    const std::string stream = CompressBytes(in);
    for (size_t bit = 5; bit < stream.size() * 8; bit += stream.size() * 8 / 150 + 1) {
      std::string flipped = stream;
      flipped[bit / 8] ^= static_cast<char>(1 << (bit % 8));
      streams.push_back(flipped);
    }
  }
  for (const std::string& s : streams) {
    std::vector<Expansion> results = ExpandWithEach(s);
    EXPECT_TRUE(results[0].status == 0 || results[0].status == -1) << results[0].status;
    for (const Expansion& r : results) EXPECT_TRUE(r == results[0]) << s.size();
  }
}

// Keeps the count and the last bytes written.
class TailSink : public ByteSink {
 public:
  int Write(const uint8_t* data, size_t size) override {
    count += size;
    tail.append(reinterpret_cast<const char*>(data), size);
    if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    return status::Ok;
  }
  uint64_t count = 0;
  std::string tail;
};

TEST(Lzw, AStringLastWrittenMoreThan4GiBBackIsItself) {
  // Entry 258 is "ab"; then runs of x, 16,125 bytes a code, until 2^32 and a few bytes
  // more have been written since "ab": a position kept modulo 2^32 would find x
  // there.
  std::vector<int> codes{'a', 'b', 'x'};
  uint64_t total = 3;
  for (int c = 260; c <= lzw::kMaxCode; ++c) {
    codes.push_back(c);  // each the entry being defined: one x longer than the last
    total += c - 258;
  }
  const uint64_t longest = lzw::kMaxCode - 258;
  while (total < (uint64_t{1} << 32) + 2) {
    codes.push_back(lzw::kMaxCode);
    total += longest;
  }
  codes.push_back(258);
  for (const auto& expand : {&lzw::ExpandPlain, &lzw::ExpandSsse3}) {
    if (expand == &lzw::ExpandSsse3 && !lzw::HaveSsse3()) continue;
    const std::string stream = PackCodes(codes);
    MemorySource in(stream);
    TailSink out;
    ASSERT_EQ(expand(in, out, nullptr), 0);
    EXPECT_EQ(out.count, total + 2);
    EXPECT_EQ(out.tail.substr(out.tail.size() - 3), "xab");
  }
}

// A sink that takes so many bytes and then reports a full disk.
class FullAfter : public ByteSink {
 public:
  explicit FullAfter(size_t room) : room_(room) {}
  int Write(const uint8_t*, size_t size) override {
    if (size > room_) return status::Failed;
    room_ -= size;
    return status::Ok;
  }

 private:
  size_t room_;
};

TEST(Lzw, SinkFailureIsTheStatus) {
  std::string in = RandomBytes(50'000, 15);
  MemorySource src(in);
  FullAfter full(10'000);
  EXPECT_EQ(CompressStream(src, full), -1);
  std::string stream = CompressBytes(in);
  MemorySource src2(stream);
  FullAfter full2(10'000);
  EXPECT_EQ(ExpandStream(src2, full2), -1);
}

TEST(LzwFile, RoundTripThroughFiles) {
  test::TempDir dir;
  std::string data = WordText(300'000, 16) + RandomBytes(50'000, 17);
  WriteFileBytes("DATA.FIL", data);
  CodecCounts c;
  ASSERT_EQ(CompressFile("DATA.FIL", "DATA.BAK", &c), 0);
  EXPECT_EQ(c.in, data.size());
  EXPECT_EQ(c.out, std::filesystem::file_size("DATA.BAK"));
  EXPECT_EQ(ReadFileBytes("DATA.BAK"), CompressBytes(data));
  ASSERT_EQ(TestFile("DATA.BAK", &c), 0);
  EXPECT_EQ(c.out, data.size());
  ASSERT_EQ(ExpandFile("DATA.BAK", "DATA.TMP"), 0);
  EXPECT_TRUE(ReadFileBytes("DATA.TMP") == data);
}

TEST(LzwFile, FailuresGiveTheStatusAndKeepTheOldDestination) {
  test::TempDir dir;
  EXPECT_EQ(CompressFile("DATA.FIL", "DATA.BAK"), 2);
  EXPECT_EQ(ExpandFile("DATA.BAK", "DATA.TMP"), 2);
  EXPECT_EQ(TestFile("DATA.BAK"), 2);
  EXPECT_EQ(CompressFile("NODIR/DATA.FIL", "DATA.BAK"), 3);
  EXPECT_EQ(CompressFile("", "DATA.BAK"), 3);
  EXPECT_FALSE(std::filesystem::exists("DATA.BAK"));

  WriteFileBytes("DATA.FIL", "records");
  EXPECT_EQ(CompressFile("DATA.FIL", "NODIR/DATA.BAK"), 3);
  std::filesystem::create_directory("BUSY");
  EXPECT_EQ(CompressFile("DATA.FIL", "BUSY"), 5);  // a directory cannot be replaced
  EXPECT_TRUE(std::filesystem::is_directory("BUSY"));

  // A damaged stream: the old DATA.TMP stays as it was, and nothing is left beside it.
  std::string stream = CompressBytes(WordText(5000, 18));
  WriteFileBytes("DATA.BAK", stream.substr(0, stream.size() / 2));
  WriteFileBytes("DATA.TMP", "old contents");
  EXPECT_EQ(ExpandFile("DATA.BAK", "DATA.TMP"), -1);
  EXPECT_EQ(TestFile("DATA.BAK"), -1);
  EXPECT_EQ(ReadFileBytes("DATA.TMP"), "old contents");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) entries += !e.is_directory();
  EXPECT_EQ(entries, 3);  // DATA.FIL, DATA.BAK, DATA.TMP
}

// --- Golden streams -------------------------------------------------------------------
// The codec's streams pinned by their SHA-256 (OpenSSL), taken from the first, plain
// codec: a faster dictionary or bit packer must write every byte the same.

class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
  }
  void Add(const void* data, size_t size) { EVP_DigestUpdate(ctx_.get(), data, size); }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx_.get(), md, &len);
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
      hex += "0123456789abcdef"[md[i] >> 4];
      hex += "0123456789abcdef"[md[i] & 15];
    }
    return hex;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

std::string Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Add(bytes.data(), bytes.size());
  return h.Hex();
}

class HashSink : public ByteSink {
 public:
  int Write(const uint8_t* data, size_t size) override {
    hash.Add(data, size);
    count += size;
    return status::Ok;
  }
  Sha256 hash;
  uint64_t count = 0;
};

// Hands out generated bytes without holding them, and hashes what it handed out.
class GeneratedSource : public ByteSource {
 public:
  explicit GeneratedSource(uint64_t size) : left_(size) {}
  int Read(uint8_t* data, size_t size, size_t& got) override {
    got = 0;
    while (got < size && left_) {
      if (pos_ == piece_.size()) {
        piece_.clear();
        Extend(piece_);
        pos_ = 0;
      }
      size_t n = std::min<uint64_t>({size - got, piece_.size() - pos_, left_});
      std::memcpy(data + got, piece_.data() + pos_, n);
      pos_ += n;
      got += n;
      left_ -= n;
    }
    hash.Add(data, got);
    return status::Ok;
  }
  Sha256 hash;

 protected:
  // Appends the next bytes, at least one.
  virtual void Extend(std::string& piece) = 0;

 private:
  uint64_t left_;
  std::string piece_;
  size_t pos_ = 0;
};

class RunSource : public GeneratedSource {
 public:
  RunSource(char byte, uint64_t size) : GeneratedSource(size), byte_(byte) {}

 private:
  void Extend(std::string& piece) override { piece.append(65536, byte_); }
  char byte_;
};

// Words of one to four syllables, drawn with a skew toward the first of 4096, with
// sentence marks and numbers: about a third of its size once compressed.
class TextSource : public GeneratedSource {
 public:
  TextSource(uint64_t size, uint32_t seed) : GeneratedSource(size), rng_(seed) {
    static const char* kSyllables[] = {"ka", "re",  "mo", "an",  "ti",  "sel", "ver",
                                       "no", "ing", "ed", "pro", "con", "ta",  "li",
                                       "us", "er",  "ba", "do",  "mi",  "ster"};
    for (std::string& w : words_)
      for (unsigned n = 1 + rng_() % 4; n; --n) w += kSyllables[rng_() % std::size(kSyllables)];
  }

 private:
  void Extend(std::string& piece) override {
    while (piece.size() < 65536) {
      uint32_t r = rng_();
      piece += words_[(r & 4095) % ((r >> 12) % 4096 + 1)];
      switch ((r >> 24) % 16) {
        case 0: piece += ". "; break;
        case 1: piece += ", "; break;
        case 2: piece += ' ' + std::to_string(rng_() % 100000) + ' '; break;
        default: piece += ' ';
      }
    }
  }
  std::mt19937 rng_;
  std::string words_[4096];
};

struct Golden {
  const char* name;
  std::string input;
  size_t streamSize;
  const char* sha256;
  int endWidth;  // of the end codes
};

TEST(LzwGolden, StreamsAreThoseOfTheFirstCodec) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Random bytes, cut where the end codes widen: each pair ends on both sides of a
  // boundary, one of them with N = M at the last code.
  const std::string random = RandomBytes(8398, 31);
  const std::string text = WordText(400'000, 1);
  const Golden cases[] = {
      {"empty", "", 4, "5dd252003b88767d13fb47262478577de4052873ff56b6baff45d4cc093f7b5d", 9},
      {"one byte", "Q", 5, "d6adc0dd94b6dfe6fc4b8a6cb2ba6b9e1c8bcec6f97fb240bc08e5355b0ae17c", 9},
      {"all byte values thrice", all + all + all, 613,
       "5556ba5cc9c189e3d59989e343788b525d767aef1ef397c99affa565b909a978", 10},
      {"random 254", random.substr(0, 254), 289,
       "a617ae03aa9d93f4f7d676314001acc66b170c125808a363444dd5b499288aa7", 9},
      {"random 255", random.substr(0, 255), 290,
       "667a316f814b643d40fd49595faefcde2cb290f282ad93ab4f98c278261bb3b4", 10},
      {"random 771", random.substr(0, 771), 929,
       "9b7451ca7d46b185f9a670545ad73e42c27cdde47369b704f288073581bd6a42", 10},
      {"random 772", random.substr(0, 772), 931,
       "f844fc4dce2cf59489cd3ecf56dba0dcbe2a217dc6b15010e4311452275bc2aa", 11},
      {"random 1810", random.substr(0, 1810), 2337,
       "94903db5d5fe6b1ec0852e104fd35ff9de1fa3f42ea55859338f024697817494", 11},
      {"random 1811", random.substr(0, 1811), 2339,
       "9193563ee63025a1330b137ebf2c10313abb2a93b0a85be349decee54dd34717", 12},
      {"random 3946", random.substr(0, 3946), 5410,
       "b72f52616da4e7aa6fc2f91a5e7e56679e2f4a128e73cf7665dd9a868e583381", 12},
      {"random 3947", random.substr(0, 3947), 5412,
       "cbad5b23364da08dc8fd3ca925ab2eb17fe48c2a311e073296b305b8dadfcd47", 13},
      {"random 8397", random.substr(0, 8397), 12066,
       "caf678d467758998e52bc9f2d445fd8fe8eed25f7e2f1fe199978e649511ef7c", 13},
      {"random 8398", random, 12068,
       "3e3bddb0c1c838644a309ab450c01a2e60df7403481903d7e1c79a731ebbea1b", 14},
      {"zeros", std::string(100'000, '\0'), 532,
       "f371fe9950e565fbdaadff4c7d58e5cb7e61b1642c73e86f469aa76b29f17ed9", 0},
      {"text: dictionary full, no clear", text, 72167,
       "143bb21095c14bbe6fcf8599eede0e80a0c82b950efc4dc58d8ace8de4e5128f", 14},
      {"text then random: one clear", text + RandomBytes(200'000, 2), 367244,
       "18d99ced66e878dca40c9d4073bf39af2e42a7348c0ff44bd6fc0e5a13229c49", 0},
      {"random: clear after clear", RandomBytes(300'000, 3), 441203,
       "f9c835b4d337cc7c051e09c372cf8554081cac9d9655d81cd58b03e01e5e8562", 0},
      {"text, random, text", WordText(300'000, 8) + RandomBytes(100'000, 9) + WordText(300'000, 10),
       266402, "b0c21b9597ea73adab69108195c2665f7db52ca24d79ace02dbbb16307ad2995", 0},
      {"records", Records(3000), 23424,
       "7539adda59f5ea38230b94743f092f2e68128b45e0ba5eac508d206aca62124f", 0},
  };
  for (const Golden& c : cases) {
    std::string stream = CompressBytes(c.input);
    EXPECT_EQ(stream.size(), c.streamSize) << c.name;
    EXPECT_EQ(Sha256Of(stream), c.sha256) << c.name;
    if (c.endWidth) {
      EXPECT_EQ(ParseCodes(stream).endWidth, c.endWidth) << c.name;
    }
    for (const Expansion& r : ExpandWithEach(stream)) {
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_TRUE(r.bytes == c.input) << c.name;
    }
  }
}

struct GoldenRun {
  GeneratedSource& source;
  size_t streamSize;
  const char* sha256;
};

// Compresses the source and expands the stream again; returns the stream.
std::string CompressGenerated(GeneratedSource& source, uint64_t size) {
  StringSink packed;
  EXPECT_EQ(CompressStream(source, packed), 0);
  const std::string inputSha = source.hash.Hex();
  MemorySource in(packed.bytes);
  HashSink back;
  EXPECT_EQ(ExpandStream(in, back), 0);
  EXPECT_EQ(back.count, size);
  EXPECT_EQ(back.hash.Hex(), inputSha);
  return std::move(packed.bytes);
}

TEST(LzwGolden, LongRuns) {
  // 1 + 2 + ... + 4002 bytes: the run ends with a string of 4,002 bytes. The second run
  // grows entry 16383 to 16,127 bytes (1 + ... + 16127 = 130,048,128) and goes on with
  // the dictionary full.
  struct Case {
    char byte;
    uint64_t size;
    size_t streamSize;
    const char* sha256;
  } cases[] = {
      {' ', 8'010'003, 5678, "0af7df9e82d14225889d4ef5a827164bb93ec8a5bdaa2c70df8dc9c12c38d26d"},
      {'x', 130'048'128 + 40'000, 26411,
       "f08b6155ecc7d686d01ea5d8915ae5a744ade7176cc60f08a1539a9fd3427a06"},
  };
  for (const Case& c : cases) {
    RunSource run(c.byte, c.size);
    std::string stream = CompressGenerated(run, c.size);
    EXPECT_EQ(stream.size(), c.streamSize) << c.size;
    EXPECT_EQ(Sha256Of(stream), c.sha256) << c.size;
  }
}

TEST(LzwGolden, TextOf64MiB) {
  // Its stream passes 16 MB: counters of the sizes since a clear wider than 24 bits.
  constexpr uint64_t kSize = uint64_t{64} << 20;
  TextSource text(kSize, 1);
  std::string stream = CompressGenerated(text, kSize);
  EXPECT_GT(stream.size(), size_t{1} << 24);
  EXPECT_EQ(stream.size(), 22416705u);
  EXPECT_EQ(Sha256Of(stream), "924953bccd195b8b1d08c9cead786d64cc46e3eb1be7012f77f57118c2a2de21");
}

}  // namespace
}  // namespace karv
