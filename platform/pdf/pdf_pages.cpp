/*
 * Turns pages of character runs into PDF bytes through cairo. RenderPdf takes the one font, which
 * TheFont loads and measures at first use, works out the margins and passes each run to DrawRun,
 * which stretches the glyphs to fill their cells. cairo hands the document to Append piece by
 * piece, and it is complete only once the surface has been finished. Runs hold code page 437
 * bytes, converted to UTF-8 just before they are drawn.
 */
#include "platform/pdf/pdf_pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>

#include "platform/terminal/cp437.h"

namespace karv::pdf {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr const char* kFontPackage = "fonts-dejavu-core";
constexpr double kPointsPerInch = 72;
// 72 / 6 = 12 points a line.
constexpr double kLinePoints = kPointsPerInch / kLinesPerInch;

struct Size {
  double width, height;  // points
};

Size SheetOf(Paper paper) {
  // A4 is 210 by 297 mm, Letter 8.5 by 11 inches, both in points.
  return paper == Paper::A4 ? Size{595.276, 841.89} : Size{612, 792};
}

// One deleter for every handle type here: the overload is chosen by the pointer's type, and
// unique_ptr does not call it for null.
struct Closer {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Closer>;

// The font and its character cell in ems: the advance of every character, and the
// top (above the baseline) and height of the full block, which the box characters fill.
struct Font {
  cairo_font_face_t* face = nullptr;  // kept for the whole run of the program
  double advance = 0, top = 0, height = 0;
  std::string error;
};

bool IsFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  // A font may carry several family names, so each is compared until the pattern has no more.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  }
  return false;
}

bool HoldsCodePage437(FcPattern* font) {
  // The character set still belongs to the pattern and must not be destroyed here.
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  // Codes below 32 and 127 are never printed by the stream reader, so they need no glyph; 255,
  // which it counts as a blank, is not checked either.
  for (int code = 32; code < 255; ++code) {
    if (code != 127 && !FcCharSetHasChar(chars, term::Cp437ToUnicode(static_cast<uint8_t>(code))))
      return false;
  }
  return true;
}

// Metrics unhinted, so that characters sit exactly where their pitch puts them.
Owned<cairo_font_options_t> UnhintedOptions() {
  Owned<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  return options;
}

bool Measure(Font& font) {
  constexpr double kSize = 1000;  // ems measured in thousandths
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, kSize, kSize);
  cairo_matrix_init_identity(&identity);
  Owned<cairo_scaled_font_t> scaled(
      cairo_scaled_font_create(font.face, &size, &identity, UnhintedOptions().get()));
  if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_text_extents_t block;
  // The full block stands for the whole cell, and in a monospaced font its advance is that of the
  // other characters too.
  cairo_scaled_font_text_extents(scaled.get(), "\u2588", &block);
  font.advance = block.x_advance / kSize;
  // cairo's y grows downwards, so the bearing of a glyph that rises above the baseline is
  // negative.
  font.top = -block.y_bearing / kSize;
  font.height = block.height / kSize;
  // Later scaling divides by both values, so neither may be zero.
  return font.advance > 0 && font.height > 0;
}

// The font file found through a configuration of fontconfig's own, dropped once the
// font is found, so that nothing of fontconfig stays behind.
Owned<FcPattern> FindFont(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return nullptr;
  Owned<FcPattern> match;
  Owned<FcPattern> wanted(FcNameParse(reinterpret_cast<const FcChar8*>(family)));
  // Both substitutions have to be applied to the pattern before FcFontMatch is asked.
  if (wanted && FcConfigSubstitute(config, wanted.get(), FcMatchPattern)) {
    FcDefaultSubstitute(wanted.get());
    FcResult result;
    match.reset(FcFontMatch(config, wanted.get(), &result));
  }
  FcConfigDestroy(config);
  return match;
}

Font LoadFont() {
  Font font;
  // Set in advance, so that a failed search and a match of another family return the same message.
  // A null face goes with a non-empty error, which RenderPdf passes on.
  font.error = std::string("the font ") + kFontFamily + " is not installed (Debian package " +
               kFontPackage + ")";
  Owned<FcPattern> match = FindFont(kFontFamily);
  // fontconfig answers with the nearest font it has, so a match alone does not prove that the
  // family is installed.
  if (!match || !IsFamily(match.get(), kFontFamily)) return font;
  if (!HoldsCodePage437(match.get())) {
    font.error = std::string("the font ") + kFontFamily + " lacks code page 437 characters";
    return font;
  }
  font.face = cairo_ft_font_face_create_for_pattern(match.get());  // holds its own reference
  if (cairo_font_face_status(font.face) != CAIRO_STATUS_SUCCESS || !Measure(font)) {
    font.error = std::string("cairo cannot use the font ") + kFontFamily;
    cairo_font_face_destroy(font.face);
    font.face = nullptr;
    return font;
  }
  font.error.clear();
  return font;
}

const Font& TheFont() {
  // Loaded once, and a failure is kept as well: a font installed later is found only by the next
  // run of the program.
  static const Font font = LoadFont();
  return font;
}

cairo_status_t Append(void* pdf, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(pdf)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string Utf8Of(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) term::AppendUtf8(term::Cp437ToUnicode(static_cast<uint8_t>(c)), utf8);
  return utf8;
}

// Draws the run's characters one cell apart, with the text beside them so that the
// PDF's text can be searched and copied.
void DrawRun(cairo_t* cr, const Font& font, const Run& run, double left, double baseline) {
  std::string_view text = run.text;
  // For a run of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves the
  // text empty.
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (text.empty()) return;
  const double cell = kPointsPerInch / run.cpi;
  cairo_matrix_t matrix;
  // Width and height are scaled separately, so condensed print gets narrower but not lower. At 10
  // characters per inch a cell is 7.2 points wide, and an advance of 0.6 em would give a
  // horizontal scale of 12.
  cairo_matrix_init_scale(&matrix, cell / font.advance, kLinePoints / font.height);
  cairo_set_font_matrix(cr, &matrix);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);

  const std::string utf8 = Utf8Of(text);
  const double x = left + run.x * kPointsPerInch;
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(scaled, x, baseline, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &glyph_count,
                                       &clusters, &cluster_count, &flags) != CAIRO_STATUS_SUCCESS)
    return;
  // One glyph a character: put each in its cell whatever the font's own advance.
  if (static_cast<size_t>(glyph_count) == text.size()) {
    for (int i = 0; i < glyph_count; ++i) glyphs[i].x = x + i * cell;
  }
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                         clusters, cluster_count, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

}  // namespace

bool PaperFromName(std::string_view name, Paper* paper) {
  std::string lower;
  // Only A to Z are changed, whatever the locale.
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
  if (!font.face) {
    *error = font.error;
    return false;
  }
  // Append only adds to the string, so what it held before must go. After a failure it may hold
  // part of a document.
  pdf->clear();
  const Size sheet = SheetOf(paper);
  // The print line is 576 points wide, which leaves 18 points on each side of a Letter sheet.
  const double left = (sheet.width - kLineWidthInches * kPointsPerInch) / 2;
  // 66 lines of 12 points make 792: no margin on Letter, about 24.9 points on A4.
  const double top = (sheet.height - kLinesPerPage * kLinePoints) / 2;
  const double ascent = font.top / font.height * kLinePoints;  // line top to baseline
  Owned<cairo_surface_t> surface(
      cairo_pdf_surface_create_for_stream(Append, pdf, sheet.width, sheet.height));
  {
    // The inner block ends the context's life before the surface it draws on is finished.
    Owned<cairo_t> cr(cairo_create(surface.get()));
    cairo_set_font_face(cr.get(), font.face);
    // The same options as in Measure, so that the advance measured there holds for the glyphs
    // drawn here.
    cairo_set_font_options(cr.get(), UnhintedOptions().get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    for (const Page& page : pages) {
      for (size_t n = 0; n < page.lines.size(); ++n) {
        const double baseline = top + static_cast<double>(n) * kLinePoints + ascent;
        for (const Run& run : page.lines[n].runs) DrawRun(cr.get(), font, run, left, baseline);
      }
      cairo_show_page(cr.get());
    }
    if (pages.empty()) cairo_show_page(cr.get());
    // A cairo context keeps its first error and ignores later drawing, so one check after all
    // pages is enough.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      *error = std::string("cairo: ") + cairo_status_to_string(cairo_status(cr.get()));
      return false;
    }
  }
  // This writes the rest of the document to the string, so the status is read only afterwards.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cairo: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
    return false;
  }
  return true;
}

}  // namespace karv::pdf
