/*
 * Reads a TrueType font held in memory and writes a smaller one with just the glyphs a document
 * needs. Load checks the tables and keeps their offsets; the lookups for glyph number, width,
 * outline and box rely on these, so they need a Load that returned true. The outlines handed out
 * are views into the loaded bytes and end with them. Subset follows composite glyphs to their
 * parts, then rebuilds the file around the new outlines.
 */
#include "common/pdf/truetype.h"

#include <algorithm>
#include <cstring>

namespace karv::pdf {

namespace {

// Big-endian, as is the whole format. A read past the end gives 0, so callers may follow offsets
// found in the font without checking each one.
uint16_t U16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}
int16_t S16(std::string_view b, size_t at) {
  return static_cast<int16_t>(U16(b, at));
}
uint32_t U32(std::string_view b, size_t at) {
  return uint32_t{U16(b, at)} << 16 | U16(b, at + 2);
}

// Overwrites in place: the bytes at the position must already exist.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v >> 16));
  Put16(b, at + 2, static_cast<uint16_t>(v));
}
void Append16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v >> 8));
  b.push_back(static_cast<char>(v));
}
void Append32(std::string& b, uint32_t v) {
  Append16(b, static_cast<uint16_t>(v >> 16));
  Append16(b, static_cast<uint16_t>(v));
}

// A table name as the big-endian number the directory stores: "glyf" is 0x676C7966.
constexpr uint32_t Tag(const char t[4]) {
  return uint32_t{static_cast<uint8_t>(t[0])} << 24 | uint32_t{static_cast<uint8_t>(t[1])} << 16 |
         uint32_t{static_cast<uint8_t>(t[2])} << 8 | static_cast<uint8_t>(t[3]);
}

// Sum of big-endian 32-bit words, wrapping on overflow. A short last word counts as padded with
// zeros, so a table has the same sum before and after its padding.
uint32_t Checksum(std::string_view b) {
  uint32_t sum = 0;
  for (size_t i = 0; i < b.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < b.size() ? static_cast<uint8_t>(b[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// The glyphs a composite glyph is made of.
void AddComponents(std::string_view glyph, std::vector<uint16_t>& to) {
  // A negative contour count marks a composite; simple and empty glyphs add nothing.
  if (glyph.size() < 10 || S16(glyph, 0) >= 0) return;
  constexpr uint16_t kWords = 0x1, kScale = 0x8, kMore = 0x20, kXyScale = 0x40, kTwoByTwo = 0x80;
  size_t at = 10;
  for (;;) {
    if (at + 4 > glyph.size()) return;
    const uint16_t flags = U16(glyph, at);
    to.push_back(U16(glyph, at + 2));
    // A record is flags and glyph number, two offsets as words or bytes, then an optional scale.
    // Flags 0x29 (words, scale, more) make 4 + 4 + 2 = 10 bytes.
    at += 4 + ((flags & kWords) ? 4 : 2);
    if (flags & kScale)
      at += 2;
    else if (flags & kXyScale)
      at += 4;
    else if (flags & kTwoByTwo)
      at += 8;
    if (!(flags & kMore)) return;
  }
}

}  // namespace

const TrueTypeFont::Table* TrueTypeFont::Find(const char tag[4]) const {
  const uint32_t want = Tag(tag);
  for (const Table& t : tables_)
    if (t.tag == want) return &t;
  return nullptr;
}

std::string_view TrueTypeFont::Bytes(const Table& t) const {
  return std::string_view(bytes_).substr(t.offset, t.length);
}

// The error text is set ahead of the checks, so each early return reports it; success clears it.
bool TrueTypeFont::Load(std::string bytes, std::string* error) {
  bytes_ = std::move(bytes);
  tables_.clear();
  const std::string_view b = bytes_;
  *error = "not a TrueType font";
  const uint32_t version = U32(b, 0);
  if (version != 0x00010000 && version != Tag("true")) return false;
  const uint16_t count = U16(b, 4);
  if (12 + size_t{count} * 16 > b.size()) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = 12 + size_t{i} * 16;
    const Table t{U32(b, at), U32(b, at + 8), U32(b, at + 12)};
    // Comparing with what is left after the offset avoids a sum that could wrap in 32 bits.
    if (t.offset > b.size() || t.length > b.size() - t.offset) return false;
    tables_.push_back(t);
  }
  // Looked up only once the list is complete, as a growing vector would move the tables these
  // point to.
  const Table *head = Find("head"), *hhea = Find("hhea"), *maxp = Find("maxp"),
              *hmtx = Find("hmtx"), *loca = Find("loca"), *glyf = Find("glyf"),
              *cmap = Find("cmap");
  if (!head || !hhea || !maxp || !hmtx || !loca || !glyf || !cmap || head->length < 54 ||
      hhea->length < 36 || maxp->length < 6)
    return false;
  unitsPerEm_ = U16(b, head->offset + 18);
  const bool longLoca = S16(b, head->offset + 50) == 1;
  numGlyphs_ = U16(b, maxp->offset + 4);
  ascender_ = S16(b, hhea->offset + 4);
  descender_ = S16(b, hhea->offset + 6);
  numHMetrics_ = U16(b, hhea->offset + 34);
  hmtxOffset_ = hmtx->offset;
  glyfOffset_ = glyf->offset;
  // At least one metric must exist, because AdvanceOf subtracts 1 from the count.
  if (unitsPerEm_ == 0 || numGlyphs_ == 0 || numHMetrics_ == 0 ||
      size_t{numHMetrics_} * 4 > hmtx->length ||
      (size_t{numGlyphs_} + 1) * (longLoca ? 4 : 2) > loca->length)
    return false;
  // One entry more than there are glyphs: the extra one is the end of the last outline.
  loca_.resize(size_t{numGlyphs_} + 1);
  for (size_t g = 0; g <= numGlyphs_; ++g) {
    // The short form stores half the offset, so 50 means byte 100.
    loca_[g] = longLoca ? U32(b, loca->offset + g * 4) : uint32_t{U16(b, loca->offset + g * 2)} * 2;
    // Offsets that never fall and stay within glyf let GlyphData subtract neighbours without a
    // check.
    if (loca_[g] > glyf->length || (g > 0 && loca_[g] < loca_[g - 1])) return false;
  }
  // The Windows Unicode subtable of format 4.
  cmap4_ = 0;
  const uint16_t subtables = U16(b, cmap->offset + 2);
  for (uint16_t i = 0; i < subtables; ++i) {
    const size_t at = cmap->offset + 4 + size_t{i} * 8;
    const uint32_t sub = cmap->offset + U32(b, at + 4);
    if (U16(b, at) == 3 && U16(b, at + 2) == 1 && sub < b.size() && U16(b, sub) == 4) cmap4_ = sub;
  }
  if (cmap4_ == 0) {
    *error = "the font has no Unicode character map";
    return false;
  }
  error->clear();
  return true;
}

// Segments are sorted by their last character, so the first one ending at or after the character
// is the only one that can hold it. Glyph 0 means the font lacks it.
uint16_t TrueTypeFont::GlyphOf(uint32_t unicode) const {
  if (unicode > 0xFFFF || cmap4_ == 0) return 0;
  const std::string_view b = bytes_;
  const uint16_t segments = U16(b, cmap4_ + 6) / 2;
  // The extra 2 skips a padding word between the two arrays.
  const size_t ends = cmap4_ + 14, starts = ends + size_t{segments} * 2 + 2;
  const size_t deltas = starts + size_t{segments} * 2, ranges = deltas + size_t{segments} * 2;
  for (uint16_t s = 0; s < segments; ++s) {
    if (unicode > U16(b, ends + s * 2u)) continue;
    const uint16_t start = U16(b, starts + s * 2u);
    if (unicode < start) return 0;
    const uint16_t delta = U16(b, deltas + s * 2u), range = U16(b, ranges + s * 2u);
    // The sum wraps at 65536, which makes large deltas negative: 65 with delta 65506 gives glyph
    // 35.
    if (range == 0) return static_cast<uint16_t>(unicode + delta);
    // The range offset counts from the position of its own entry, not from the start of the
    // subtable.
    const size_t at = ranges + s * 2u + range + (unicode - start) * 2;
    const uint16_t glyph = U16(b, at);
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
  }
  return 0;
}

uint16_t TrueTypeFont::AdvanceOf(uint16_t glyph) const {
  // Glyphs beyond the last metric share its advance, which lets a monospaced font store few of
  // them.
  const uint16_t metric = std::min<uint16_t>(glyph, static_cast<uint16_t>(numHMetrics_ - 1));
  return U16(bytes_, hmtxOffset_ + size_t{metric} * 4);
}

// Empty for a number out of range and for a glyph without an outline, such as a space.
std::string_view TrueTypeFont::GlyphData(uint16_t glyph) const {
  if (glyph >= numGlyphs_) return {};
  return std::string_view(bytes_).substr(glyfOffset_ + loca_[glyph],
                                         loca_[glyph + 1u] - loca_[glyph]);
}

void TrueTypeFont::BoxOf(uint16_t glyph, int16_t box[4]) const {
  const std::string_view g = GlyphData(glyph);
  for (int i = 0; i < 4; ++i) box[i] = g.size() >= 10 ? S16(g, 2 + 2 * size_t(i)) : 0;
}

void TrueTypeFont::FontBox(int16_t box[4]) const {
  const Table* head = Find("head");
  for (int i = 0; i < 4; ++i) box[i] = S16(bytes_, head->offset + 36 + 2 * size_t(i));
}

// Glyphs keep their numbers; dropped ones just become empty. So hmtx, maxp and the references
// inside composites stay valid as copied.
std::string TrueTypeFont::Subset(const std::vector<bool>& used) const {
  // The glyphs kept: those asked for, glyph 0, and the parts of composite ones.
  std::vector<bool> keep(numGlyphs_, false);
  std::vector<uint16_t> todo = {0};
  for (size_t g = 0; g < used.size() && g < numGlyphs_; ++g)
    if (used[g]) todo.push_back(static_cast<uint16_t>(g));
  while (!todo.empty()) {
    const uint16_t g = todo.back();
    todo.pop_back();
    // Skipping glyphs already kept also ends the loop when composites refer to each other.
    if (g >= numGlyphs_ || keep[g]) continue;
    keep[g] = true;
    AddComponents(GlyphData(g), todo);
  }
  std::string glyf, loca;
  for (uint16_t g = 0; g < numGlyphs_; ++g) {
    // Written for dropped glyphs too: theirs equals the next entry, which means length zero.
    Append32(loca, static_cast<uint32_t>(glyf.size()));
    if (!keep[g]) continue;
    glyf.append(GlyphData(g));
    while (glyf.size() % 4) glyf.push_back('\0');
  }
  Append32(loca, static_cast<uint32_t>(glyf.size()));

  // The tables a PDF reader asks of an embedded TrueType font, in tag order.
  static constexpr const char* kTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                            "hmtx", "loca", "maxp", "prep"};
  std::vector<std::pair<uint32_t, std::string>> out;
  for (const char* tag : kTables) {
    const Table* t = Find(tag);
    if (std::strcmp(tag, "glyf") == 0) {
      out.emplace_back(Tag(tag), glyf);
    } else if (std::strcmp(tag, "loca") == 0) {
      out.emplace_back(Tag(tag), loca);
    } else if (t) {
      out.emplace_back(Tag(tag), std::string(Bytes(*t)));
      if (std::strcmp(tag, "head") == 0) {
        // Must be zero before the sums below are taken, as both the table's and the file's
        // checksum count this field as 0.
        Put32(out.back().second, 8, 0);   // the file's checksum, set below
        Put16(out.back().second, 50, 1);  // long offsets in loca
      }
    }
  }
  const uint16_t n = static_cast<uint16_t>(out.size());
  // Search fields of the header, from the largest power of two within the count: nine tables give
  // 8 and 3, stored as 128, 3 and 16.
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= n) power = static_cast<uint16_t>(power * 2), ++log2;
  std::string file;
  Append32(file, 0x00010000);
  Append16(file, n);
  Append16(file, static_cast<uint16_t>(power * 16));
  Append16(file, log2);
  Append16(file, static_cast<uint16_t>(n * 16 - power * 16));
  size_t offset = 12 + size_t{n} * 16, headAt = 0;
  for (const auto& [tag, data] : out) {
    Append32(file, tag);
    Append32(file, Checksum(data));
    Append32(file, static_cast<uint32_t>(offset));
    Append32(file, static_cast<uint32_t>(data.size()));
    // Rounded up to a multiple of 4, matching the padding added when the data is written: 10 bytes
    // take 12.
    offset += (data.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : out) {
    if (tag == Tag("head")) headAt = file.size();
    file.append(data);
    while (file.size() % 4) file.push_back('\0');
  }
  // Makes the words of the finished file add up to 0xB1B0AFBA. Position 0 can stand for "no head",
  // since the directory comes first.
  if (headAt) Put32(file, headAt + 8, 0xB1B0AFBAu - Checksum(file));
  return file;
}

}  // namespace karv::pdf
