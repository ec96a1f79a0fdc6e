// Printed pages drawn as a PDF document, in a monospaced font that holds every glyph
// of code page 437 (DejaVu Sans Mono, Debian's fonts-dejavu-core): the glyphs used
// embedded once, a code page 437 byte a character, with the Unicode text beside them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/pdf/printer_stream.h"
#include "platform/pdf/pdf_target.h"  // Paper

namespace karv::pdf {

// "letter" or "a4", in any case; false for anything else.
bool PaperFromName(std::string_view name, Paper* paper);

// The pages as a PDF: 66 lines at 6 lines per inch from the top of the sheet (centred
// on A4, which is taller), the 8-inch print line centred across it, each character in
// the width of its pitch and the full height of its line, so that box characters join.
// A document without pages gets one blank page. Returns false, with the reason in
// *error, when the font is missing or cannot be used.
bool RenderPdf(const std::vector<Page>& pages, Paper paper, std::string* pdf, std::string* error);

}  // namespace karv::pdf
