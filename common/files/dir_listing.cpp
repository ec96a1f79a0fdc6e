/*
 * Builds a drive's listing as finished text lines. DirectoryListing reads the folder once through
 * ListDirectory, turns each entry's time into local time, formats it with ListingLine, and adds up
 * count and bytes for the closing lines. An unreadable folder ends the listing right after the
 * heading.
 */
#include "common/files/dir_listing.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/text/text.h"

namespace karv {

std::string ListingLine(const FoundFile& file, const DateTime& modified) {
  std::string name = file.name, ext;
  const size_t dot = name.rfind('.');
  // Split only when both parts fit the 8 and 3 columns: DATA.BAK has its dot at 4 and 3 characters
  // after it. A name such as README.html stays whole in the first column.
  if (dot != std::string::npos && dot > 0 && dot <= 8 && name.size() - dot - 1 <= 3) {
    ext = name.substr(dot + 1);
    name.resize(dot);
  }
  char line[160];
  const std::string size = file.directory ? "<DIR>" : std::to_string(file.size);
  std::snprintf(line, sizeof line, "%-8s %-3s %13s", name.c_str(), ext.c_str(), size.c_str());
  const int hour = modified.hour;
  // Hour 0 shows as 12 with a, 12 as 12 with p, and 13 as 1 with p.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char when[40];
  std::snprintf(when, sizeof when, " %s-%s-%s  %2d:%s%c", TwoDigits(modified.month).c_str(),
                TwoDigits(modified.day).c_str(), TwoDigits(modified.year).c_str(), hour12,
                TwoDigits(modified.minute).c_str(), hour < 12 ? 'a' : 'p');
  return std::string(line) + when;
}

DateTime LocalModified(const FoundFile& file, Clock& clock) {
  const auto sys = std::chrono::file_clock::to_sys(file.modified);
  return clock.LocalTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
}

std::vector<std::string> DirectoryListing(char drive, const std::filesystem::path& root,
                                          Clock& clock) {
  const std::string letter(1, drive);
  std::vector<std::string> lines = {" Volume in drive " + letter + " has no label",
                                    " Directory of " + letter + ":\\", ""};
  int st = status::Ok;
  const std::vector<FoundFile> files = ListDirectory(root, st);
  if (st != status::Ok) {
    lines.push_back("File not found");
    return lines;
  }
  int count = 0;
  uint64_t bytes = 0;
  for (const FoundFile& f : files) {
    // Skipped before the totals, so hidden entries count neither as files nor as bytes.
    if (f.name.empty() || f.name[0] == '.') continue;
    lines.push_back(ListingLine(f, LocalModified(f, clock)));
    ++count;
    // A directory adds one to the count but no bytes, as its size stays 0.
    bytes += f.size;
  }
  char total[80];
  std::snprintf(total, sizeof total, "%9d file(s) %14llu bytes", count,
                static_cast<unsigned long long>(bytes));
  lines.push_back(total);
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(root, ec);
  std::snprintf(total, sizeof total, "%33llu bytes free",
                static_cast<unsigned long long>(ec ? 0 : space.available));
  lines.push_back(total);
  return lines;
}

}  // namespace karv
