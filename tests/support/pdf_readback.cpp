/*
 * Runs poppler's command-line tools through the shell and turns what they print into values a test
 * can compare. PdfInfo and PdfTextPages both read through CommandOutput, so a pipe that cannot be
 * opened ends up as an empty field or no pages.
 */
#include "tests/support/pdf_readback.h"

#include <cstdio>
#include <sstream>

#include "platform/terminal/cp437.h"

namespace karv::test {

namespace {

std::string Quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

std::string Cp437ToUtf8(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) utf8 += term::Cp437Glyph(static_cast<uint8_t>(c));
  return utf8;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
  std::istringstream info(CommandOutput("pdfinfo " + Quoted(pdf)));
  for (std::string line; std::getline(info, line);) {
    // Matched from the start of the line with the colon included, so "Page" does not pick up
    // "Pages: 3".
    if (line.rfind(field + ":", 0) == 0) {
      line = line.substr(field.size() + 1);
      return line.substr(line.find_first_not_of(' '));
    }
  }
  return "";
}

std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A blank is kept only after another character: "  a   b " becomes "a b " here, and the loop
    // below drops the last one.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::vector<std::string>> PdfTextPages(const std::filesystem::path& pdf) {
  std::vector<std::vector<std::string>> pages;
  std::string page;
  std::istringstream all(CommandOutput("pdftotext -layout " + Quoted(pdf) + " -"));
  while (std::getline(all, page, '\f')) {
    if (page.empty() || page == "\n") continue;  // after the last page
    // Added before its lines are read, so a page of blank lines still counts as a page.
    pages.emplace_back();
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
      if (!Squeezed(line).empty()) pages.back().push_back(Squeezed(line));
    }
  }
  return pages;
}

}  // namespace karv::test
