// The listing the DOS directory command shows for a drive, line by line.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/fileops.h"
#include "platform/devices.h"

namespace karv {

// "DATA     BAK         4096 12-22-95   9:30a": name, extension, size (or <DIR>), the
// date and the time of day of the modification time given.
std::string ListingLine(const FoundFile& file, const DateTime& modified);

// The modification time of the entry as the clock's local date and time.
DateTime LocalModified(const FoundFile& file, Clock& clock);

// What "DIR d:*.*" shows for drive d, whose directory is root: the heading, a line per
// entry (hidden names, starting with a dot, left out), the count and bytes, and the
// bytes free; "File not found" after the heading when the directory cannot be read.
// File times are turned into local time by the clock.
std::vector<std::string> DirectoryListing(char drive, const std::filesystem::path& root,
                                          Clock& clock);

}  // namespace karv
