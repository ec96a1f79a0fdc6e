// How the programs reach this computer's devices: the printer ports, the drive letters,
// the sound, the Esc wait. Each setting is read from, in this order:
//   1. the variable KARV_<KEY> (KARV_LPT1 ...), when set and not empty;
//   2. karv.conf in the business folder (the current directory);
//   3. the user's file, $XDG_CONFIG_HOME/karv/karv.conf (~/.config/karv/karv.conf);
// and otherwise has its default. A file is lines of "key = value"; blank lines and
// lines starting with "#" are skipped. A line that cannot be used is reported with its
// number and its key keeps the value of the next place in the order.
//
// A business folder may come from someone else (a zip file, a stick, a colleague's
// share). Its file may set command or device printers, drive folders, or files outside
// the folder only when the user's own file names that folder in
// "trusted_folders = /home/u/shop:/srv/shop"; who owns the folder's file does not
// matter. "folder", "trusted_folders" and "link_folders" are read from the user's own
// file only, never from a variable.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karv {

constexpr const char* kMachineSettingsName = "karv.conf";

// A line of a settings file that was not taken (line 0: the whole file).
struct SettingsProblem {
  std::filesystem::path file;
  int line = 0;
  std::string reason;
  std::string key;       // the key as the line writes it (empty for the whole file)
  bool refused = false;  // well-formed, but the folder is not trusted to set it
};

enum class SettingsTrust {
  Full,        // the user's own file
  FolderOnly,  // a business folder's file, unless the user's file trusts the folder
};

struct SettingsFile {
  std::map<std::string, std::string> values;  // key (upper case) -> value
  std::vector<SettingsProblem> problems;
};

// The settings of one file's text. "folder" is a key of the user's file only.
SettingsFile ParseMachineSettings(std::string_view text, const std::filesystem::path& file,
                                  SettingsTrust trust, bool userFile);

// What the files say, the business folder's file first.
struct MachineSettings {
  std::vector<SettingsFile> files;
  std::optional<std::string> Get(std::string_view key) const;
  std::vector<SettingsProblem> Problems() const;
};

// $XDG_CONFIG_HOME/karv/karv.conf, else $HOME/.config/karv/karv.conf; empty when
// neither variable is set.
std::filesystem::path UserSettingsFile();
// The user's file and the folder's karv.conf, as they are now. Missing files are no
// problem; a file that is no regular file, too large or unreadable is one.
MachineSettings LoadMachineSettings(const std::filesystem::path& folder);

// The folders a list setting of the user's own file names ("trusted_folders",
// "link_folders"), as written; empty when it names none.
std::vector<std::filesystem::path> UserFolderList(std::string_view key);

// The one lookup of a machine setting: KARV_<KEY> when set and not empty, else the
// settings files of the current directory's business folder, else "".
std::string MachineSetting(std::string_view key);

// A setting of a size: a number of bytes, or one ending in K, M or G (k, m, g);
// nothing for any other text.
std::optional<uint64_t> ByteSizeSetting(std::string_view text);

// "FILE line N: REASON" for each problem of the current directory's settings files.
std::vector<std::string> MachineSettingsReport();
// The lines of the current directory's karv.conf refused because the folder is not
// trusted, as lines for a box on the screen (upper case, a heading first); empty when
// there are none.
std::vector<std::string> RefusedSettingsNotice();

}  // namespace karv
