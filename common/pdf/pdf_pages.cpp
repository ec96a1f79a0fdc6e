#include "common/pdf/pdf_pages.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "common/pdf/truetype.h"
#include "platform/terminal/cp437.h"

namespace karv::pdf {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr const char* kFontPackage = "fonts-dejavu-core";
// Where the font's package puts it: Debian's first, then other systems' places.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
};
// The name of the font in the PDF: a subset's six-letter tag, then the font's name.
constexpr const char* kFontName = "KARVPD+DejaVuSansMono";
constexpr double kPointsPerInch = 72;
constexpr double kLinePoints = kPointsPerInch / kLinesPerInch;
// A font file larger than this is none of DejaVu Sans Mono's.
constexpr size_t kMaxFontBytes = 16 << 20;

struct Size {
  double width, height;  // points
};

Size SheetOf(Paper paper) {
  return paper == Paper::A4 ? Size{595.276, 841.89} : Size{612, 792};
}

// The font, the glyph of each code page 437 character, and its character cell in ems:
// the advance of every character, and the top (above the baseline) and height of the
// full block, which the box characters fill.
struct Font {
  TrueTypeFont file;
  std::array<uint16_t, 256> glyphs{};
  double advance = 0, top = 0, height = 0;
  std::string error;
};

bool ReadFontFile(const char* name, std::string* bytes) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes->size() > kMaxFontBytes) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return n == 0;
}

Font LoadFont() {
  Font font;
  font.error = std::string("the font ") + kFontFamily + " is not installed (Debian package " +
               kFontPackage + ")";
  std::string bytes, why;
  bool found = false;
  for (const char* name : kFontFiles) {
    bytes.clear();
    if ((found = ReadFontFile(name, &bytes))) break;
  }
  if (!found) return font;
  if (!font.file.Load(std::move(bytes), &why)) {
    font.error = std::string("the font ") + kFontFamily + " cannot be used: " + why;
    return font;
  }
  for (int code = 0; code < 256; ++code) {
    font.glyphs[static_cast<size_t>(code)] =
        font.file.GlyphOf(term::Cp437ToUnicode(static_cast<uint8_t>(code)));
    if (code >= 32 && code != 127 && code != 255 && font.glyphs[static_cast<size_t>(code)] == 0) {
      font.error = std::string("the font ") + kFontFamily + " lacks code page 437 characters";
      return font;
    }
  }
  const uint16_t block = font.glyphs[0xDB];  // the full block
  int16_t box[4];
  font.file.BoxOf(block, box);
  const double em = font.file.unitsPerEm();
  // In whole thousandths, as a PDF font's widths are read (a reader may take no
  // fraction); the characters are spread by the same figure.
  font.advance = std::round(font.file.AdvanceOf(block) * 1000 / em) / 1000;
  font.top = box[3] / em;
  font.height = (box[3] - box[1]) / em;
  if (font.advance <= 0 || font.height <= 0) {
    font.error = std::string("the font ") + kFontFamily + " has no full block to measure";
    return font;
  }
  font.error.clear();
  return font;
}

const Font& TheFont() {
  static const Font font = LoadFont();
  return font;
}

// A number as PDF writes it: at most three decimals, no trailing zeros.
void Number(std::string& out, double v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
  if (ec != std::errc()) end = text;
  char* last = end;
  while (last > text && last[-1] == '0') --last;
  if (last > text && last[-1] == '.') --last;
  if (last == text || (last == text + 1 && text[0] == '-')) {
    out.push_back('0');
    return;
  }
  out.append(text, last);
}

void Hex(std::string& out, unsigned v, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(v >> (4 * i)) & 15]);
}

// A compressor kept for the whole document, reset for each stream: setting one up
// afresh takes some 270 KB that the allocator maps and the kernel zeroes each time,
// which cost more than compressing a page.
class Deflater {
 public:
  explicit Deflater(int level) { ok_ = deflateInit(&z_, level) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool Compress(std::string_view in, std::string* out) {
    if (!ok_ || deflateReset(&z_) != Z_OK) return false;
    out->resize(deflateBound(&z_, static_cast<uLong>(in.size())));
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z_.avail_in = static_cast<uInt>(in.size());
    z_.next_out = reinterpret_cast<Bytef*>(out->data());
    z_.avail_out = static_cast<uInt>(out->size());
    const int rc = deflate(&z_, Z_FINISH);
    out->resize(out->size() - z_.avail_out);
    return rc == Z_STREAM_END;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// The document as it is written: objects in any order, the cross-reference table of
// where each begins at the end.
class Document {
 public:
  explicit Document(std::string* out) : out_(*out) { out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }
  void Begin(size_t object) {
    if (offsets_.size() <= object) offsets_.resize(object + 1, 0);
    offsets_[object] = out_.size();
    out_ += std::to_string(object) + " 0 obj\n";
  }
  void Object(size_t object, std::string_view body) {
    Begin(object);
    out_.append(body);
    out_ += "\nendobj\n";
  }
  // A stream, compressed; extra goes into its dictionary.
  bool Stream(size_t object, std::string_view bytes, std::string_view extra = {}) {
    if (!deflater_.Compress(bytes, &packed_)) return false;
    Begin(object);
    out_ += "<< /Length " + std::to_string(packed_.size()) + " /Filter /FlateDecode";
    out_.append(extra);
    out_ += " >>\nstream\n";
    out_ += packed_;
    out_ += "\nendstream\nendobj\n";
    return true;
  }
  void Finish(size_t root) {
    const size_t xref = out_.size();
    out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t i = 1; i < offsets_.size(); ++i) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
      out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
            std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }

 private:
  std::string& out_;
  std::vector<size_t> offsets_{0};
  Deflater deflater_{Z_DEFAULT_COMPRESSION};
  std::string packed_;
};

// The objects of the document: the pages from kFirstPage on, each followed by its
// contents.
enum : size_t {
  kCatalog = 1,
  kPages,
  kType0Font,
  kCidFont,
  kDescriptor,
  kFontFile,
  kEncoding,
  kToUnicode,
  kFirstPage
};

// One line of a CMap for each code page 437 character the document prints, in blocks
// of at most 100 as CMaps have them.
std::string CMapEntries(const std::array<bool, 256>& used, const char* begin, const char* end,
                        const std::function<void(std::string&, int)>& value) {
  std::vector<int> codes;
  for (int c = 0; c < 256; ++c)
    if (used[static_cast<size_t>(c)]) codes.push_back(c);
  std::string out;
  for (size_t i = 0; i < codes.size(); i += 100) {
    const size_t n = std::min<size_t>(100, codes.size() - i);
    out += std::to_string(n) + " " + begin + "\n";
    for (size_t k = i; k < i + n; ++k) {
      out += '<';
      Hex(out, static_cast<unsigned>(codes[k]), 2);
      out += "> ";
      value(out, codes[k]);
      out += '\n';
    }
    out += std::string(end) + "\n";
  }
  return out;
}

std::string CMap(const char* name, const char* type, const std::string& entries) {
  return std::string(
             "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
             "/CMapName /") +
         name + " def\n/CMapType " + type +
         " def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" + entries +
         "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The font: one embedded file holding the glyphs used, a code page 437 byte a
// character (the encoding maps it to its glyph), and the Unicode of each for the text.
bool WriteFont(Document& doc, const Font& font, const std::array<bool, 256>& used) {
  std::vector<bool> glyphs;
  for (int c = 0; c < 256; ++c) {
    if (!used[static_cast<size_t>(c)]) continue;
    const uint16_t g = font.glyphs[static_cast<size_t>(c)];
    if (glyphs.size() <= g) glyphs.resize(size_t{g} + 1, false);
    glyphs[g] = true;
  }
  const std::string file = font.file.Subset(glyphs);
  const double em = font.file.unitsPerEm();
  auto thousandths = [&](double units) {
    std::string s;
    Number(s, units * 1000 / em);
    return s;
  };
  int16_t box[4];
  font.file.FontBox(box);
  const std::string width = std::to_string(std::lround(font.advance * 1000));

  doc.Object(kType0Font, std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + kFontName +
                             " /Encoding " + std::to_string(kEncoding) +
                             " 0 R /DescendantFonts [ " + std::to_string(kCidFont) +
                             " 0 R ] /ToUnicode " + std::to_string(kToUnicode) + " 0 R >>");
  doc.Object(kCidFont,
             std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /") + kFontName +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                 " /FontDescriptor " +
                 std::to_string(kDescriptor) + " 0 R /DW " + width + " /CIDToGIDMap /Identity >>");
  doc.Object(kDescriptor, std::string("<< /Type /FontDescriptor /FontName /") + kFontName +
                              " /Flags 5 /FontBBox [ " + thousandths(box[0]) + " " +
                              thousandths(box[1]) + " " + thousandths(box[2]) + " " +
                              thousandths(box[3]) + " ] /ItalicAngle 0 /Ascent " +
                              thousandths(font.file.ascender()) + " /Descent " +
                              thousandths(font.file.descender()) + " /CapHeight " +
                              thousandths(font.file.ascender()) + " /StemV 80 /FontFile2 " +
                              std::to_string(kFontFile) + " 0 R >>");
  const std::string cids = CMapEntries(
      used, "begincidchar", "endcidchar",
      [&](std::string& o, int c) { o += std::to_string(font.glyphs[static_cast<size_t>(c)]); });
  const std::string unicode =
      CMapEntries(used, "beginbfchar", "endbfchar", [&](std::string& o, int c) {
        o += '<';
        Hex(o, term::Cp437ToUnicode(static_cast<uint8_t>(c)), 4);
        o += '>';
      });
  return doc.Stream(kFontFile, file, " /Length1 " + std::to_string(file.size())) &&
         doc.Stream(kEncoding, CMap("KarvCP437", "1", cids),
                    " /Type /CMap /CMapName /KarvCP437 /CIDSystemInfo << /Registry (Adobe)"
                    " /Ordering (Identity) /Supplement 0 >>") &&
         doc.Stream(kToUnicode, CMap("KarvCP437-UCS", "2", unicode));
}

// The characters of a run from its first to its last that is not blank, each in its
// cell: the font's advance scaled to the pitch, its full block to the line.
void DrawRun(std::string& content, const Font& font, const Run& run, double left, double baseline,
             std::array<bool, 256>& used) {
  const std::string_view text = run.text;
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  const size_t last = text.find_last_not_of(' ');
  const double cell = kPointsPerInch / run.cpi;
  Number(content, cell / font.advance);
  content += " 0 0 ";
  Number(content, kLinePoints / font.height);
  content += ' ';
  Number(content, left + (run.x + static_cast<double>(first) / run.cpi) * kPointsPerInch);
  content += ' ';
  Number(content, baseline);
  content += " Tm(";
  for (size_t i = first; i <= last; ++i) {
    const char c = text[i];
    used[static_cast<uint8_t>(c)] = true;
    if (c == '(' || c == ')' || c == '\\') {
      content += '\\';
      content += c;
    } else if (c == '\r') {
      content += "\\r";
    } else if (c == '\n') {
      content += "\\n";
    } else {
      content += c;
    }
  }
  content += ")Tj\n";
}

}  // namespace

bool PaperFromName(std::string_view name, Paper* paper) {
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  if (lower == "letter")
    *paper = Paper::Letter;
  else if (lower == "a4")
    *paper = Paper::A4;
  else
    return false;
  return true;
}

bool RenderPdf(const std::vector<Page>& pages, Paper paper, std::string* pdf, std::string* error) {
  const Font& font = TheFont();
  if (!font.error.empty()) {
    *error = font.error;
    return false;
  }
  const Size sheet = SheetOf(paper);
  const double left = (sheet.width - kLineWidthInches * kPointsPerInch) / 2;
  const double top = (sheet.height - kLinesPerPage * kLinePoints) / 2;
  const double ascent = font.top / font.height * kLinePoints;  // line top to baseline
  std::string media = " /MediaBox [ 0 0 ";
  Number(media, sheet.width);
  media += ' ';
  Number(media, sheet.height);
  media += " ]";

  Document doc(pdf);
  std::array<bool, 256> used{};
  std::string content, kids;
  const size_t count = pages.empty() ? 1 : pages.size();
  for (size_t p = 0; p < count; ++p) {
    content.clear();
    if (!pages.empty()) {
      content += "BT\n/F 1 Tf\n";
      const Page& page = pages[p];
      for (size_t n = 0; n < page.lines.size(); ++n) {
        const double baseline =
            sheet.height - (top + static_cast<double>(n) * kLinePoints + ascent);
        for (const Run& run : page.lines[n].runs) DrawRun(content, font, run, left, baseline, used);
      }
      content += "ET\n";
    }
    const size_t object = kFirstPage + 2 * p;
    doc.Object(object, "<< /Type /Page /Parent " + std::to_string(kPages) + " 0 R" + media +
                           " /Resources << /Font << /F " + std::to_string(kType0Font) +
                           " 0 R >> >> /Contents " + std::to_string(object + 1) + " 0 R >>");
    if (!doc.Stream(object + 1, content)) {
      *error = "the page cannot be compressed";
      return false;
    }
    kids += std::to_string(object) + " 0 R ";
  }
  if (!WriteFont(doc, font, used)) {
    *error = "the font cannot be compressed";
    return false;
  }
  doc.Object(kPages,
             "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(count) + " >>");
  doc.Object(kCatalog, "<< /Type /Catalog /Pages " + std::to_string(kPages) + " 0 R >>");
  doc.Finish(kCatalog);
  return true;
}

}  // namespace karv::pdf
