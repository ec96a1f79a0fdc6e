// Where a "pdf:" printer port may write: asked by the terminal programs before each
// job, without the renderer (common/pdf), which writes the file.
#pragma once
#include <string>

namespace karv::pdf {

// The sheet a "pdf:" port draws on ("pdf:" Letter, "pdf-a4:" A4).
enum class Paper { Letter, A4 };

// Whether a PDF could be written at PATH now: into a folder that is there, or a file
// in one that is either absent or a regular file.
bool CanWritePdf(const std::string& path);

}  // namespace karv::pdf
