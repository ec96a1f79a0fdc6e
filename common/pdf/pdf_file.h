// Finished PDF documents into files: each appears whole or not at all, written through
// the suite's shared replacing write (links followed, the mode kept, no device or FIFO
// replaced). The renderer links this; the terminal programs use CanWritePdf
// (platform/pdf/pdf_target.h) alone.
#pragma once
#include <string>
#include <string_view>

#include "common/pdf/pdf_pages.h"
#include "platform/pdf/pdf_target.h"  // CanWritePdf

namespace karv::pdf {

// Replaces the file with these bytes: a temporary file beside it is written, flushed
// and renamed over it, so an old file stays whole when anything fails. A symbolic link
// is followed and the old file's mode kept; what is not a regular file (a device, a
// FIFO, a folder) is never replaced. False with the reason in *error.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error);

// Writes the bytes to the folder under the next free name print-0001.pdf, print-0002.pdf
// ..., one above the highest number there; the name chosen goes to *written.
bool WriteNumberedFile(const std::string& folder, std::string_view bytes, std::string* written,
                       std::string* error);

// The PDF at PATH: a folder (one that exists, or any path ending in "/") gets a
// numbered file, any other path is replaced.
bool WritePdf(const std::string& path, std::string_view pdf, std::string* error);

// A print job rendered into a PDF at PATH: a folder (one that exists, or any path ending
// in "/") gets a numbered file, any other path is replaced.
bool PrintJobToPdf(std::string_view stream, const std::string& path, Paper paper,
                   std::string* error);

}  // namespace karv::pdf
