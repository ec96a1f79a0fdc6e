// A business folder made ready for the suite: CNFZMR20.EXE and ZMR_2.EXE there are
// links to the installed programs (and ZMR.EXE to the stand-in, when asked for). A
// file already under one of those names, in any case of letters, is never replaced
// or deleted: a folder carried over from DOS may hold the suite's own DOS programs.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/suite/names.h"

namespace karv {

// The installed programs' file names and the names the suite starts them by.
struct SuiteLink {
  const char* name;       // in the business folder
  const char* installed;  // in the program folder
};
constexpr SuiteLink kSuiteLinks[] = {{kReconfigProgram, kReconfigProgram},
                                     {kInventoryProgram, kInventoryProgram}};
constexpr SuiteLink kStandInLink = {kMainProgram, "zmr-standin"};

struct FolderReport {
  std::vector<std::string> linked;     // links made now
  std::vector<std::string> ready;      // already this suite's programs
  std::vector<std::string> leftAlone;  // names as found on disk, held by other files
  std::vector<std::string> failed;     // "NAME: reason" for links that could not be made
};

// Adds the missing links in folder to the programs in programDir (an absolute path).
FolderReport PrepareFolder(const std::filesystem::path& folder,
                           const std::filesystem::path& programDir, bool withStandIn);

// The folder the suite runs in: the one named on the command line, else the one the
// settings name, else the current one.
std::filesystem::path ChooseFolder(const std::string& argument, const std::string& setting);

// What karv tells the user about the folder, one line each.
std::vector<std::string> DescribeReport(const FolderReport& report,
                                        const std::filesystem::path& folder, bool withStandIn);

}  // namespace karv
