// Any byte stream a printer port captured: the pages keep to the sheet (66 lines, runs
// inside the 8-inch print line, a pitch printers offer) and turn into text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/pdf/printer_stream.h"
#include "common/pdf/text_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace karv::pdf;
  const auto pages = ReadPrinterStream(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const Page& page : pages) {
    if (page.lines.empty() || page.lines.size() > kLinesPerPage) __builtin_trap();
    for (const Line& line : page.lines) {
      for (const Run& run : line.runs) {
        if (run.text.empty() || run.x < 0 || run.x >= kLineWidthInches) __builtin_trap();
        if (run.cpi < 1 || run.cpi > 60) __builtin_trap();
      }
    }
  }
  (void)PagesAsText(pages);
  return 0;
}
