// A TrueType font file read as far as a PDF needs it: the glyph of a character, the
// metrics, and a copy of the file that keeps only the glyphs a document uses (their
// numbers unchanged, so that a PDF can name glyphs by their number).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karv::pdf {

class TrueTypeFont {
 public:
  // False with the reason when the bytes are no TrueType font this can use.
  bool Load(std::string bytes, std::string* error);

  // The glyph of a Unicode character of the basic plane, 0 when the font has none.
  uint16_t GlyphOf(uint32_t unicode) const;
  uint16_t unitsPerEm() const { return unitsPerEm_; }
  int16_t ascender() const { return ascender_; }
  int16_t descender() const { return descender_; }
  // Font units; the advance is that of glyph 1 onwards (a monospaced font has one).
  uint16_t AdvanceOf(uint16_t glyph) const;
  // The glyph's box in font units: xMin, yMin, xMax, yMax (zeros for an empty glyph).
  void BoxOf(uint16_t glyph, int16_t box[4]) const;
  void FontBox(int16_t box[4]) const;

  // The font file with every glyph not in used (and not needed by one that is, nor
  // glyph 0) left empty: the tables a PDF reader needs, checksums made again.
  std::string Subset(const std::vector<bool>& used) const;

 private:
  struct Table {
    uint32_t tag, offset, length;
  };
  const Table* Find(const char tag[4]) const;
  std::string_view Bytes(const Table& t) const;
  std::string_view GlyphData(uint16_t glyph) const;

  std::string bytes_;
  std::vector<Table> tables_;
  std::vector<uint32_t> loca_;  // numGlyphs + 1 offsets into glyf
  uint32_t glyfOffset_ = 0;
  uint16_t numGlyphs_ = 0, numHMetrics_ = 0, unitsPerEm_ = 0;
  int16_t ascender_ = 0, descender_ = 0;
  uint32_t hmtxOffset_ = 0;
  uint32_t cmap4_ = 0;  // the offset of the cmap subtable of format 4, 0 for none
};

}  // namespace karv::pdf
