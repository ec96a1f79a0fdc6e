// The reconfigure program's two printouts, as they are printed, drawn as PDF: two pages
// each, and every line they print read back from the PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/suite/settings_table.h"
#include "platform/fake/fake_machine.h"
#include "common/pdf/pdf_file.h"
#include "reconfig/settings_list.h"
#include "reconfig/tax_printout.h"
#include "tests/support/pdf_readback.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

// The lines a printout shows, read from its bytes apart from the renderer: lines end in
// CR LF, and a line holding a control code (the pitch and page-end lines, the laser's
// set-up) shows nothing else.
std::vector<std::string> ShownLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 2;
    const bool codes = line.find_first_of(std::string("\x0c\x0f\x12\x1b", 4)) != std::string::npos;
    if (!codes && !test::Squeezed(line).empty())
      lines.push_back(test::Squeezed(test::Cp437ToUtf8(line)));
  }
  return lines;
}

class PrintoutsAsPdf : public ::testing::TestWithParam<const char*> {
 protected:
  PrintoutsAsPdf() {
    PutDefaults(rc.Settings);
    rc.Settings[86] = GetParam();
  }

  // The printout's one job drawn as a PDF and read back, page by page.
  std::vector<std::vector<std::string>> Drawn(std::string* bytes) {
    EXPECT_EQ(fm.printers.jobs.size(), 1u);
    *bytes = fm.printers.Printed();
    std::string error;
    const auto pdf = dir.path() / "printout.pdf";
    EXPECT_TRUE(pdf::PrintJobToPdf(*bytes, pdf.string(), pdf::Paper::Letter, &error)) << error;
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "2");
    return test::PdfTextPages(pdf);
  }

  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> lines;
  for (const auto& page : pages) lines.insert(lines.end(), page.begin(), page.end());
  return lines;
}

TEST_P(PrintoutsAsPdf, SettingsList) {
  rc.Settings[64] = "\x9c";  // the pound as currency symbol
  fm.console.Type("{Enter}");
  PrintSettingsList(rc);
  std::string bytes;
  const auto pages = Drawn(&bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Joined(pages), ShownLines(bytes));
  EXPECT_EQ(pages[0].back(), "RIGHT FILLER CHARACTER .................: BLANK SPACE");
  EXPECT_EQ(pages[1].front(), test::Squeezed(std::string(5, ' ') + std::string(70, '-')));
  EXPECT_EQ(pages[1][pages[1].size() - 4], "CURRENCY SYMBOL.....: £ ($, £, ¥, Etc. ? = No Symbol)");
}

TEST_P(PrintoutsAsPdf, TaxTable) {
  TaxCodeRecord& county = rc.TaxCodes[9];
  for (int i = 0; i < 10; ++i) county.name[static_cast<size_t>(i)] = "County Tax"[i];
  county.rates[0] = 625;
  county.rates[11] = -500;
  fm.console.Type("{Enter}");
  PrintTaxTable(rc);
  std::string bytes;
  const auto pages = Drawn(&bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Joined(pages), ShownLines(bytes));
  EXPECT_EQ(pages[0].size(), 4u + 48u) << "two titles, two heading lines and 48 codes a page";
  EXPECT_EQ(pages[0][4 + 9], "10 -- County Tax .0625 .00 .00 .00 .00 .00 .00 .00 .00 .00 .00 -.05");
  EXPECT_EQ(pages[1].back().substr(0, 20), "96 -- ---------- .00");

  // Its first page as a picture for a person to look at: the condensed pitch in use.
  if (rc.Settings[86] == "LPT1: = DOT MATRIX") {
    const std::filesystem::path png = std::filesystem::path(KARV_TEST_OUTPUT) / "tax_table";
    std::filesystem::create_directories(png.parent_path());
    test::CommandOutput("pdftoppm -r 100 -png -singlefile -f 1 -l 1 '" +
                        (dir.path() / "printout.pdf").string() + "' '" + png.string() + "'");
    EXPECT_TRUE(std::filesystem::exists(png.string() + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrinterKinds, PrintoutsAsPdf,
                         ::testing::Values("LPT1: = DOT MATRIX", "LPT1: = LASER"));

}  // namespace
}  // namespace karv
