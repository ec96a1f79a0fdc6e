// What poppler's tools read back from a PDF: pdfinfo's fields and pdftotext's text.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace karv::test {

// Code page 437 text in UTF-8, as pdftotext gives it back.
std::string Cp437ToUtf8(const std::string& cp437);

// Standard output of a shell command line.
std::string CommandOutput(const std::string& command);

// A field of pdfinfo ("Pages", "Page size"), or an empty text.
std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field);

// Blanks squeezed to one and trimmed: pdftotext places words by their position, with its
// own idea of the number of blanks between them.
std::string Squeezed(const std::string& text);

// The lines of each page that show anything, squeezed, as pdftotext -layout reads them.
std::vector<std::vector<std::string>> PdfTextPages(const std::filesystem::path& pdf);

}  // namespace karv::test
