#include "platform/terminal/cp437.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace karv::term {

namespace {

// clang-format off
constexpr char32_t kCp437[256] = {
    // 0x00-0x1F: the glyphs the PC shows for control codes.
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E: ASCII.
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,  // 0x7F house
    // 0x80-0xAF: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0-0xDF: shades, box lines, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xFF: Greek letters and mathematics.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that look like a CP437 glyph and are typed in its place.
constexpr std::pair<char32_t, uint8_t> kLookAlikes[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for Greek omega
    {0x2205, 0xED},  // empty set for Greek phi
    {0x2208, 0xEE},  // element of for Greek epsilon
};
// clang-format on

// The DEC line-drawing set's character for the codes it has a form of: double lines
// as single ones, shades and blocks as its checkerboard.
constexpr std::pair<uint8_t, char> kLineDrawing[] = {
    {0x9C, '}'},                                                      // pound sign
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                            // shades
    {0xB3, 'x'}, {0xBA, 'x'},                                         // vertical lines
    {0xC4, 'q'}, {0xCD, 'q'},                                         // horizontal lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},               // top left corners
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'},               // top right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},               // bottom left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},               // bottom right
    {0xC3, 't'}, {0xC6, 't'}, {0xC7, 't'}, {0xCC, 't'},               // tees to the right
    {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB9, 'u'},               // tees to the left
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},               // tees down
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},               // tees up
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},               // crossings
    {0xDB, 'a'}, {0xDC, 'a'}, {0xDD, 'a'}, {0xDE, 'a'}, {0xDF, 'a'},  // blocks
    {0xE3, '{'},                                                      // pi
    {0xF1, 'g'},                                                      // plus-minus
    {0xF2, 'z'}, {0xF3, 'y'},                                         // greater and less or equal
    {0xF8, 'f'},                                                      // degrees
    {0xF9, '~'}, {0xFA, '~'},                                         // centred dots
};

// The nearest ASCII character of the codes outside ASCII's printable range (0x00-0x1F,
// 0x7F, 0x80-0xFF), for a set that has no form of them.
// (The literals are cut where two question marks would make a trigraph.)
constexpr char kControlsAscii[] =
    " ********oo?"
    "?"
    "?"
    "?*><|!?"
    "?-|^v><L-^v";
constexpr char kUpperAscii[] =
    "CueaaaaceeeiiiAA"  // 0x80
    "EaAooouuyOUc?YPf"  // 0x90
    "aiounNao?--?"
    "?!<>"               // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "aBGpSsutFTOd?fen"   // 0xE0
    "=+><||/~o..vn2# ";  // 0xF0
static_assert(sizeof kControlsAscii == 33 && sizeof kUpperAscii == 129);

char NearestAscii(uint8_t code) {
  if (code < 0x20) return kControlsAscii[code];
  if (code == 0x7F) return '?';
  if (code > 0x7F) return kUpperAscii[code - 0x80];
  return static_cast<char>(code);
}

// A conversion between character sets (iconv), whole strings at a time.
class Conversion {
 public:
  Conversion(std::string_view to, std::string_view from)
      : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Conversion() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // The whole of `in` converted; nothing when the set lacks a character of it or it is
  // cut off.
  std::optional<std::string> Of(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
    std::string text(in);
    char out[16];
    char* inp = text.data();
    char* outp = out;
    size_t inLeft = text.size(), outLeft = sizeof out;
    if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
      return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1))
      return std::nullopt;
    return std::string(out, static_cast<size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

// The one byte the character set holds a glyph in, or 0: none, or none that is
// printable (a byte 0x80-0x9F is a control to a terminal of the ISO 2022 line).
char OneByte(Conversion& toSet, std::string_view glyph) {
  const std::optional<std::string> b = toSet.Of(glyph);
  return b && b->size() == 1 && static_cast<uint8_t>((*b)[0]) >= 0xA0 ? (*b)[0] : 0;
}

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int c = 0; c < 256; ++c) AppendUtf8(kCp437[c], utf8[c]);
    utf8[0].assign(1, ' ');
    utf8[255].assign(1, ' ');
  }
};

struct ReverseTable {
  std::vector<std::pair<char32_t, uint8_t>> entries;  // sorted by character
  ReverseTable() {
    for (int c = 0; c < 256; ++c) entries.emplace_back(kCp437[c], static_cast<uint8_t>(c));
    for (const auto& e : kLookAlikes) entries.push_back(e);
    std::sort(entries.begin(), entries.end());
  }
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  return kCp437[code];
}

std::string_view Cp437Glyph(uint8_t code) {
  static const GlyphTable table;  // built on first use, never changed
  return table.utf8[code];
}

std::optional<uint8_t> UnicodeToCp437(char32_t c) {
  static const ReverseTable table;  // built on first use, never changed
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(),
                             std::pair<char32_t, uint8_t>{c, 0});
  if (it == table.entries.end() || it->first != c) return std::nullopt;
  return it->second;
}

GlyphSet NarrowGlyphs(std::string_view codeset) {
  GlyphSet set;
  Conversion toSet(codeset, "UTF-8"), fromSet("UTF-8", codeset);
  for (int b = 0xA0; b < 0x100; ++b)
    set.typed[b - 0xA0] = fromSet.Of(std::string(1, static_cast<char>(b))).value_or("");
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 0x20 && code < 0x7F) {
      set.byte[code] = static_cast<char>(code);
    } else if (char b = code == 0 || code == 0xFF ? 0 : OneByte(toSet, Cp437Glyph(code))) {
      set.byte[code] = b;
    } else {
      set.byte[code] = NearestAscii(code);
    }
  }
  for (const auto& [code, ch] : kLineDrawing) {
    if (static_cast<uint8_t>(set.byte[code]) >= 0xA0) continue;  // the set's own is better
    set.byte[code] = ch;
    set.lineDrawing[code] = true;
  }
  return set;
}

bool IsUtf8Codeset(std::string_view codeset) {
  std::string lower;
  for (char ch : codeset) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return lower == "utf-8" || lower == "utf8";
}

std::string TypedAsUtf8(const GlyphSet& set, std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    const std::string& utf8 = b >= 0xA0 ? set.typed[b - 0xA0] : std::string();
    if (utf8.empty())
      out += ch;
    else
      out += utf8;
  }
  return out;
}

std::string FileNameToCp437(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size();) {
    if (static_cast<uint8_t>(name[at]) < 0x80) {
      out += name[at++];
      continue;
    }
    const Utf8 u = ReadUtf8(name, at);
    if (u.state != Utf8::Ok) return std::string(name);  // no UTF-8: the bytes DOS wrote
    const std::optional<uint8_t> code = UnicodeToCp437(u.cp);
    out += code ? static_cast<char>(*code) : '?';
    at += u.used;
  }
  return out;
}

Utf8 ReadUtf8(std::string_view b, size_t at) {
  auto lead = static_cast<uint8_t>(b[at]);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (n == 0 || lead > 0xF4) return {Utf8::Bad, 0, 1};
  char32_t cp = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if (at + k == b.size()) return {Utf8::Short, 0, k};
    auto c = static_cast<uint8_t>(b[at + k]);
    if ((c & 0xC0) != 0x80) return {Utf8::Bad, 0, k};
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {Utf8::Bad, 0, n};
  return {Utf8::Ok, cp, n};
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace karv::term
