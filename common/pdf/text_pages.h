// Printed pages as plain text, for a quick look in a terminal or a pager.
#pragma once
#include <string>
#include <vector>

#include "common/pdf/printer_stream.h"

namespace karv::pdf {

// UTF-8 text: each page's lines without trailing blanks, each page followed by a form
// feed. A run starts at the column of its own pitch; what is printed over a line fills
// only its blanks, so that underscores printed over a text leave it readable.
std::string PagesAsText(const std::vector<Page>& pages);

}  // namespace karv::pdf
