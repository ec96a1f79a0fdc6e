// Printer streams drawn as PDF and read back with poppler's tools (pdfinfo, pdftotext,
// pdftoppm). One page is left as a picture in the tests' output folder for a person to
// look at: build/test-output/pdf_look.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ui/printing.h"
#include "common/pdf/pdf_file.h"
#include "common/pdf/pdf_pages.h"
#include "common/pdf/printer_stream.h"
#include "tests/support/pdf_readback.h"
#include "tests/support/temp_dir.h"

namespace karv::pdf {
namespace {

namespace fs = std::filesystem;
using test::CommandOutput;
using test::PdfInfo;
using test::PdfTextPages;
using test::Squeezed;

// A printout being built: lines end in CR LF, a page ends as EjectPage ends it.
struct Printout {
  std::string bytes;
  std::vector<std::vector<std::string>> pages{{}};  // the text lines each page shows
  // A line of blanks goes into the stream, where it moves the paper, but not into pages, since
  // reading the PDF back yields no text for it.
  void Line(const std::string& text) {
    bytes += text + "\r\n";
    if (text.find_first_not_of(' ') != std::string::npos) pages.back().push_back(text);
  }
  // Opens the next page's list at once, so after the last page end a builder has to drop the list
  // left over.
  void Eject(const PrinterCodes& codes) {
    bytes += codes.PageEject + "\r\n";
    pages.emplace_back();
  }
};

// Like the settings list: normal pitch, 53 lines, a page end, 36 more, a page end.
Printout SettingsListLike(const PrinterCodes& codes) {
  Printout p;
  const std::string dashes = "     " + std::string(70, '-');
  const std::string heading = "     NAME OF SETTING                         :     CURRENT SETTING";
  // Added straight to bytes and not through Line, so that the code is not taken for text the page
  // should show.
  p.bytes += codes.NormalPitch;
  p.Line("");
  p.Line("");
  p.Line("         LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) 03-14-2024");
  p.Line("");
  for (const auto& l : {dashes, heading, dashes}) p.Line(l);
  p.Line("");
  for (int n = 1; n <= 12; ++n) {
    std::string label = "     SALE CATEGORY #" + std::to_string(n) + " ";
    // Dots fill the label to 45 columns, which keeps the colons in line for #1 and #12 alike.
    label.resize(45, '.');
    p.Line(label + ": CATEGORY " + std::to_string(n));
  }
  // Multiples of 8 give empty lines. With the 8 heading lines and 12 categories before them, these
  // 33 bring the page to 53 lines, short of the 66 that would start a new page by themselves.
  for (int n = 13; n <= 45; ++n)
    p.Line(n % 8 ? "     SETTING " + std::to_string(n) + " ....: YES" : "");
  p.Eject(codes);
  for (const auto& l : {dashes, heading, dashes}) p.Line(l);
  for (int n = 59; n <= 86; ++n) p.Line(n % 7 ? "     HEADING LINE #" + std::to_string(n) : "");
  p.Line("     CURRENCY SYMBOL.....: $   ($, \x9c, \x9d, Etc.    ? = No Symbol)");
  p.Line("     12 OR 24 HOUR CLOCK.: 12   (eg:  1:16pm  OR  13:16)");
  p.Eject(codes);
  p.pages.pop_back();  // the closing page end starts no page
  return p;
}

// Builds a row of 129 characters: 8 for the code, 13 for the name and 12 rates of 9 each. That is
// too long for the 80 columns of normal pitch but fits the condensed pitch, so a lost pitch code
// would break the rows in two.
std::string TaxCodeLine(int code) {
  // One blank more after a single digit keeps the name at column 8: "9  --   " and "10 --   " are
  // both 8 characters long.
  std::string line = std::to_string(code) + (code < 10 ? "  --   " : " --   ");
  std::string name = code % 5 ? "CITY " + std::to_string(code) : "----------";
  name.resize(13, ' ');
  line += name;
  for (int cat = 1; cat <= 12; ++cat) {
    std::string rate = (code + cat) % 3 ? ".0625" : ".00  ";
    rate.resize(9, ' ');
    line += rate;
  }
  return line;
}

// Like the tax table: two condensed pages of 48 codes, the normal pitch on a line of
// its own, and a page end that follows it.
Printout TaxTableLike(const PrinterCodes& codes, bool laser) {
  Printout p;
  if (laser) p.bytes += kLaserInit;
  for (int page = 0; page < 2; ++page) {
    // The pitch code has a line of its own. Line records it in pages like text, and ExpectReadBack
    // leaves it out again.
    p.Line(codes.CondensedOn);
    p.Line("");
    p.Line("");
    p.Line(std::string(49, ' ') + "SECONDARY SALES TAX SETTINGS");
    p.Line(std::string(42, ' ') + "Tax Code Numbers, Names & Percentage Rates");
    p.Line("");
    p.Line(
        "Number  Tax Name      Cat1     Cat2     Cat3     Cat4     Cat5     Cat6     Cat7     "
        "Cat8     Cat9    Cat10    Cat11    Cat12");
    p.Line(
        "======  ==========   =====    =====    =====    =====    =====    =====    =====    "
        "=====    =====    =====    =====    =====");
    // Codes 1 to 48 go on the first page and 49 to 96 on the second.
    for (int code = page * 48 + 1; code <= page * 48 + 48; ++code) p.Line(TaxCodeLine(code));
    p.Eject(codes);
  }
  p.Line(codes.NormalPitch);
  p.Eject(codes);
  // By now pages has four entries: two tables, the one with the pitch code, and the empty one
  // opened by the last Eject. The resize drops the last two.
  p.pages.resize(2);  // the normal pitch's line shows nothing: the third page is none
  return p;
}

// Takes a stream through the whole path, from reader to PDF bytes to file, and returns the file's
// path for the checks. It uses EXPECT because ASSERT needs a function that returns void. A file of
// the same name is replaced, so loops can use one name again.
fs::path Render(const std::string& stream, Paper paper, const fs::path& file) {
  std::string pdf, error;
  EXPECT_TRUE(RenderPdf(ReadPrinterStream(stream), paper, &pdf, &error)) << error;
  EXPECT_TRUE(ReplaceFile(file.string(), pdf, &error)) << error;
  return file;
}

// Compares the text page by page and line by line, but not how wide the gaps between words are, as
// the expected lines go through Squeezed.
void ExpectReadBack(const Printout& printout, const fs::path& pdf, const std::string& what) {
  const auto pages = PdfTextPages(pdf);
  // Has to stop here on a mismatch, because the loop indexes both lists with the same p.
  ASSERT_EQ(pages.size(), printout.pages.size()) << what;
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> want;
    for (const auto& line : printout.pages[p]) {
      // Leaves out lines holding a pitch code or an escape. A text line with such a code in it
      // would be left out too, so the builders keep codes apart from text.
      if (!Squeezed(line).empty() && line.find_first_of("\x0f\x12\x1b") == std::string::npos)
        want.push_back(Squeezed(test::Cp437ToUtf8(line)));
    }
    EXPECT_EQ(pages[p], want) << what << ", page " << p + 1;
  }
}

// Unlike a TempDir, this folder is meant to outlast the test. Creating it again when it exists
// does no harm.
fs::path OutputFolder() {
  fs::path folder = KARV_TEST_OUTPUT;
  fs::create_directories(folder);
  return folder;
}

TEST(PdfRender, SettingsListLikeStreamsGiveTwoLetterPagesThatReadBack) {
  test::TempDir dir;
  // Pointers, so that the address can tell below which set of codes is in use.
  for (const PrinterCodes* codes : {&kDotMatrixCodes, &kLaserCodes}) {
    const Printout printout = SettingsListLike(*codes);
    const fs::path pdf = Render(printout.bytes, Paper::Letter, dir.path() / "settings.pdf");
    const std::string kind = codes == &kLaserCodes ? "laser" : "dot matrix";
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2") << kind;
    // A PDF point is 1/72 inch, so 8.5 x 11 inches gives 612 x 792.
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "612 x 792 pts (letter)") << kind;
    ExpectReadBack(printout, pdf, kind);
  }
}

TEST(PdfRender, TaxTableLikeStreamsGiveTwoCondensedPagesThatReadBack) {
  test::TempDir dir;
  for (bool laser : {false, true}) {
    // The laser stream differs in its codes and also in the set-up string before the first page.
    const Printout printout = TaxTableLike(laser ? kLaserCodes : kDotMatrixCodes, laser);
    const fs::path pdf = Render(printout.bytes, Paper::A4, dir.path() / "tax.pdf");
    const std::string kind = laser ? "laser" : "dot matrix";
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2") << kind;
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "595.276 x 841.89 pts (A4)") << kind;
    ExpectReadBack(printout, pdf, kind);
  }
}

TEST(PdfRender, NothingPrintedIsOneBlankPage) {
  test::TempDir dir;
  // The stream moves the paper but prints no character. The reader counts no blank pages, yet the
  // PDF still gets one, so pdfinfo says 1 while no page of text is found.
  const fs::path pdf = Render(kLaserInit + "\r\n\f", Paper::Letter, dir.path() / "blank.pdf");
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  EXPECT_TRUE(PdfTextPages(pdf).empty());
}

// Both pitches, boxes and the pound on many pages draw from one font, embedded once as
// a subset, with the Unicode text beside it; a page adds no font of its own.
TEST(PdfRender, OneFontIsEmbeddedOnceForEveryPageAndPitch) {
  test::TempDir dir;
  std::string stream;
  for (int page = 0; page < 30; ++page)
    stream +=
        "\x12\xc9\xcd\xbb PAGE " + std::to_string(page) + " \x9c\r\n\x0f" + "CONDENSED (\\)\r\n\f";
  const fs::path pdf = Render(stream, Paper::Letter, dir.path() / "many.pdf");
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "30");
  // pdffonts: a heading of two lines, then one line a font.
  const std::string fonts = CommandOutput("pdffonts '" + pdf.string() + "'");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = fonts.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(fonts.substr(at, end - at));
  ASSERT_EQ(lines.size(), 3u) << fonts;
  EXPECT_EQ(Squeezed(lines[2]).substr(0, 55),
            "KARVPD+DejaVuSansMono CID TrueType Custom yes yes yes 3")
      << "embedded, a subset, with its Unicode text";
  const auto pages = PdfTextPages(pdf);
  ASSERT_EQ(pages.size(), 30u);
  EXPECT_EQ(pages[29], (std::vector<std::string>{"╔═╗ PAGE 29 £", "CONDENSED (\\)"}));
  EXPECT_LT(fs::file_size(pdf), 30u * 1024) << "the font is not repeated for each page";
}

// Box characters that must join, the pound and yen, and the two pitches over the whole
// print line: 80 normal characters and 132 condensed ones (7.7 inches) each end in "|".
TEST(PdfRender, PageToLookAt) {
  const std::string ruler10 = "1234567890";
  std::string normal, condensed;
  while (normal.size() < 79) normal += ruler10;
  while (condensed.size() < 131) condensed += ruler10;
  // The loops overshoot to 80 and 140 characters; cutting to 79 and 131 leaves the last column of
  // each line for the "|".
  normal.resize(79);
  condensed.resize(131);
  // The literals are split after \xb3 because a hex escape takes in all hex digits that follow,
  // and the A of AB or the C of CD would become part of it.
  const std::string stream =
      "\x12\r\n\r\n"
      "     \xc9\xcd\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xcd\xbb  \xda\xc4\xc4\xc2\xc4\xc4\xbf  "
      "\xb0\xb1\xb2\xdb\r\n"
      "     \xba PAY\xba 12 \xba  \xb3"
      "AB\xb3"
      "CD\xb3\r\n"
      "     \xcc\xcd\xcd\xcd\xcd\xce\xcd\xcd\xcd\xcd\xb9  \xc3\xc4\xc4\xc5\xc4\xc4\xb4\r\n"
      "     \xc8\xcd\xcd\xcd\xcd\xca\xcd\xcd\xcd\xcd\xbc  \xc0\xc4\xc4\xc1\xc4\xc4\xd9\r\n"
      "\r\n     PRICES IN \x9c AND \x9d\r\n\r\n" +
      normal + "|\r\n\x0f" + condensed + "|\r\n\x12" + "NORMAL AGAIN\r\n\f";
  const fs::path folder = OutputFolder();
  const fs::path pdf = Render(stream, Paper::Letter, folder / "pdf_look.pdf");
  const fs::path png = folder / "pdf_look.png";
  // A picture left by an earlier run would otherwise pass the check below even if pdftoppm failed.
  fs::remove(png);
  // With -singlefile the tool adds .png and no page number to the name it is given, hence the path
  // without an extension.
  CommandOutput("pdftoppm -r 150 -png -singlefile '" + pdf.string() + "' '" +
                (folder / "pdf_look").string() + "'");
  // file_size throws for a missing file, so a missing picture counts as size 0 and fails the check
  // normally.
  EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << png;

  const auto pages = PdfTextPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  // Empty lines and indents are absent and the two blanks between the boxes are one, as the text
  // is read back without its layout.
  const std::vector<std::string> want = {"╔════╦════╗ ┌──┬──┐ ░▒▓█",
                                         "║ PAY║ 12 ║ │AB│CD│",
                                         "╠════╬════╣ ├──┼──┤",
                                         "╚════╩════╝ └──┴──┘",
                                         "PRICES IN £ AND ¥",
                                         normal + "|",
                                         condensed + "|",
                                         "NORMAL AGAIN"};
  EXPECT_EQ(pages[0], want);
}

}  // namespace
}  // namespace karv::pdf
