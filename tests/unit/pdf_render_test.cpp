// Printer streams drawn as PDF and read back with poppler's tools (pdfinfo, pdftotext,
// pdftoppm). One page is left as a picture in the tests' output folder for a person to
// look at: build/test-output/pdf_look.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pdf/pdf_file.h"
#include "platform/pdf/pdf_pages.h"
#include "platform/pdf/printer_stream.h"
#include "tests/support/temp_dir.h"

namespace karv::pdf {
namespace {

namespace fs = std::filesystem;

const std::string kLaserSetup =
    "\x1b&l6D\x1b&a66R\x1b&l0E\x1b&kS\x1b(s0P\x1b(10U\x1b"
    "9\x1b&a1R";

// What the suite sends for each printer kind.
struct Codes {
  std::string page_eject, condensed, normal;
};
const Codes kDotMatrix{"\f", "\x0f", "\x12"};
const Codes kLaser{"\x1b&l0H", "\x1b&k2S", "\x1b(s10H"};

// A printout being built: lines end in CR LF, a page ends as EjectPage ends it.
struct Printout {
  std::string bytes;
  std::vector<std::vector<std::string>> pages{{}};  // the text lines each page shows
  void Line(const std::string& text) {
    bytes += text + "\r\n";
    if (text.find_first_not_of(' ') != std::string::npos) pages.back().push_back(text);
  }
  void Eject(const Codes& codes) {
    bytes += codes.page_eject + "\r\n";
    pages.emplace_back();
  }
};

// Like the settings list: normal pitch, 53 lines, a page end, 36 more, a page end.
Printout SettingsListLike(const Codes& codes) {
  Printout p;
  const std::string dashes = "     " + std::string(70, '-');
  const std::string heading = "     NAME OF SETTING                         :     CURRENT SETTING";
  p.bytes += codes.normal;
  p.Line("");
  p.Line("");
  p.Line("         LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) 03-14-2024");
  p.Line("");
  for (const auto& l : {dashes, heading, dashes}) p.Line(l);
  p.Line("");
  for (int n = 1; n <= 12; ++n) {
    std::string label = "     SALE CATEGORY #" + std::to_string(n) + " ";
    label.resize(45, '.');
    p.Line(label + ": CATEGORY " + std::to_string(n));
  }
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

std::string TaxCodeLine(int code) {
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
Printout TaxTableLike(const Codes& codes, bool laser) {
  Printout p;
  if (laser) p.bytes += kLaserSetup;
  for (int page = 0; page < 2; ++page) {
    p.Line(codes.condensed);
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
    for (int code = page * 48 + 1; code <= page * 48 + 48; ++code) p.Line(TaxCodeLine(code));
    p.Eject(codes);
  }
  p.Line(codes.normal);
  p.Eject(codes);
  p.pages.resize(2);  // the normal pitch's line shows nothing: the third page is none
  return p;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string Info(const fs::path& pdf, const std::string& field) {
  std::istringstream info(Output("pdfinfo " + Quoted(pdf)));
  for (std::string line; std::getline(info, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      line = line.substr(field.size() + 1);
      return line.substr(line.find_first_not_of(' '));
    }
  }
  return "";
}

// Blanks squeezed to one and trimmed: pdftotext places words by their position, with
// its own idea of the number of blanks between them.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Code page 437 text as pdftotext gives it back.
std::string Utf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    if (c == '\x9c')
      out += "£";
    else if (c == '\x9d')
      out += "¥";
    else
      out += c;
  }
  return out;
}

// Each page's text lines, read back from the PDF, squeezed.
std::vector<std::vector<std::string>> TextOf(const fs::path& pdf) {
  std::vector<std::vector<std::string>> pages;
  std::string page;
  std::istringstream all(Output("pdftotext -layout " + Quoted(pdf) + " -"));
  while (std::getline(all, page, '\f')) {
    if (page.empty() || page == "\n") continue;  // after the last page
    pages.emplace_back();
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
      if (!Squeezed(line).empty()) pages.back().push_back(Squeezed(line));
    }
  }
  return pages;
}

fs::path Render(const std::string& stream, Paper paper, const fs::path& file) {
  std::string pdf, error;
  EXPECT_TRUE(RenderPdf(ReadPrinterStream(stream), paper, &pdf, &error)) << error;
  EXPECT_TRUE(ReplaceFile(file.string(), pdf, &error)) << error;
  return file;
}

void ExpectReadBack(const Printout& printout, const fs::path& pdf, const std::string& what) {
  const auto pages = TextOf(pdf);
  ASSERT_EQ(pages.size(), printout.pages.size()) << what;
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> want;
    for (const auto& line : printout.pages[p]) {
      if (!Squeezed(line).empty() && line.find_first_of("\x0f\x12\x1b") == std::string::npos)
        want.push_back(Squeezed(Utf8(line)));
    }
    EXPECT_EQ(pages[p], want) << what << ", page " << p + 1;
  }
}

fs::path OutputFolder() {
  fs::path folder = KARV_TEST_OUTPUT;
  fs::create_directories(folder);
  return folder;
}

TEST(PdfRender, SettingsListLikeStreamsGiveTwoLetterPagesThatReadBack) {
  test::TempDir dir;
  for (const Codes* codes : {&kDotMatrix, &kLaser}) {
    const Printout printout = SettingsListLike(*codes);
    const fs::path pdf = Render(printout.bytes, Paper::Letter, dir.path() / "settings.pdf");
    const std::string kind = codes == &kLaser ? "laser" : "dot matrix";
    EXPECT_EQ(Info(pdf, "Pages"), "2") << kind;
    EXPECT_EQ(Info(pdf, "Page size"), "612 x 792 pts (letter)") << kind;
    ExpectReadBack(printout, pdf, kind);
  }
}

TEST(PdfRender, TaxTableLikeStreamsGiveTwoCondensedPagesThatReadBack) {
  test::TempDir dir;
  for (bool laser : {false, true}) {
    const Printout printout = TaxTableLike(laser ? kLaser : kDotMatrix, laser);
    const fs::path pdf = Render(printout.bytes, Paper::A4, dir.path() / "tax.pdf");
    const std::string kind = laser ? "laser" : "dot matrix";
    EXPECT_EQ(Info(pdf, "Pages"), "2") << kind;
    EXPECT_EQ(Info(pdf, "Page size"), "595.276 x 841.89 pts (A4)") << kind;
    ExpectReadBack(printout, pdf, kind);
  }
}

TEST(PdfRender, NothingPrintedIsOneBlankPage) {
  test::TempDir dir;
  const fs::path pdf = Render(kLaserSetup + "\r\n\f", Paper::Letter, dir.path() / "blank.pdf");
  EXPECT_EQ(Info(pdf, "Pages"), "1");
  EXPECT_TRUE(TextOf(pdf).empty());
}

// Box characters that must join, the pound and yen, and the two pitches over the whole
// print line: 80 normal characters and 132 condensed ones (7.7 inches) each end in "|".
TEST(PdfRender, PageToLookAt) {
  const std::string ruler10 = "1234567890";
  std::string normal, condensed;
  while (normal.size() < 79) normal += ruler10;
  while (condensed.size() < 131) condensed += ruler10;
  normal.resize(79);
  condensed.resize(131);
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
  fs::remove(png);
  Output("pdftoppm -r 150 -png -singlefile " + Quoted(pdf) + " " + Quoted(folder / "pdf_look"));
  EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << png;

  const auto pages = TextOf(pdf);
  ASSERT_EQ(pages.size(), 1u);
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
