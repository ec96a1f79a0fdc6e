/*
 * Links the suite's programs into a business folder and words the outcome for the user.
 * PrepareFolder looks up each name in the folder and files it under one of the report's four
 * lists: linked, ready, leftAlone or failed. DescribeReport turns that report into lines, and
 * looks in the folder once more for the main program. It should therefore run after PrepareFolder,
 * with the same folder and the same withStandIn.
 */
#include "tools/karv/business_folder.h"

#include <optional>
#include <system_error>

#include "common/files/fileops.h"
#include "platform/text/text.h"

namespace karv {
namespace {

namespace fs = std::filesystem;

// The entry of the folder under this DOS name, whatever the case of its letters; it
// may be a link that leads nowhere.
std::optional<fs::path> EntryNamed(const fs::path& folder, const std::string& name) {
  // A folder that cannot be opened gives an empty iteration, and so the same answer as a name that
  // is not there.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (MatchesPattern(name, entry.path().filename().string())) return entry.path();
  }
  return std::nullopt;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

FolderReport PrepareFolder(const fs::path& folder, const fs::path& programDir, bool withStandIn) {
  std::vector<SuiteLink> links(std::begin(kSuiteLinks), std::end(kSuiteLinks));
  if (withStandIn) links.push_back(kStandInLink);
  FolderReport report;
  for (const SuiteLink& link : links) {
    const fs::path program = programDir / link.installed;
    std::error_code ec;
    // Looking first, in any case of letters, is what keeps existing files untouched. A link that
    // leads nowhere is not equivalent to the program, so it too is left alone.
    if (auto found = EntryNamed(folder, link.name)) {
      // A symbolic or hard link to the installed program is this suite's.
      if (fs::equivalent(*found, program, ec)) {
        report.ready.push_back(link.name);
      } else {
        // The name is kept as spelled on disk, because DescribeReport chooses its advice by that
        // spelling.
        report.leftAlone.push_back(found->filename().string());
      }
      continue;
    }
    // The link holds the path as given, and a relative one would be resolved from the business
    // folder; hence programDir must be absolute.
    fs::create_symlink(program, folder / link.name, ec);
    if (ec) {
      report.failed.push_back(std::string(link.name) + ": " + ec.message());
    } else {
      report.linked.push_back(link.name);
    }
  }
  return report;
}

fs::path ChooseFolder(const std::string& argument, const std::string& setting) {
  if (!argument.empty()) return argument;
  if (!setting.empty()) return setting;
  return ".";
}

std::vector<std::string> DescribeReport(const FolderReport& report, const fs::path& folder,
                                        bool withStandIn) {
  std::vector<std::string> lines;
  if (!report.linked.empty())
    lines.push_back("linked " + JoinNames(report.linked) + " in " + folder.string() +
                    " to the installed programs");
  for (const auto& name : report.leftAlone) {
    // The launcher looks for the DOS spelling alone, so a name in other letters is not
    // what the suite starts.
    const std::string dosName = UpperAscii(name);
    // "cnfzmr20.exe" differs from its upper-case form and gets the second advice, "CNFZMR20.EXE"
    // the first.
    lines.push_back("left alone: " + name + " is a file of its own, not this suite's program; " +
                    (name == dosName ? "the suite starts it under that name (move it away to "
                                       "have it linked)"
                                     : "the suite does not start it under that spelling (move "
                                       "it away to have " +
                                           dosName + " linked)"));
  }
  for (const auto& failure : report.failed) lines.push_back("could not link " + failure);
  if (!withStandIn && !EntryNamed(folder, kStandInLink.name)) {
    lines.push_back(
        "there is no ZMR.EXE here: the reconfigure program's F10 and selection 1 will say "
        "MISSING FILE (karv --standin links in the stand-in)");
  }
  return lines;
}

}  // namespace karv
