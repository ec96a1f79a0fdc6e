#include "platform/machine_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/text/dos_lines.h"
#include "platform/text/text.h"

namespace karv {

std::optional<uint64_t> ByteSizeSetting(std::string_view text) {
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc()) return std::nullopt;
  const std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
  if (unit.empty()) return n;
  if (unit == "K" || unit == "k") return n << 10;
  if (unit == "M" || unit == "m") return n << 20;
  if (unit == "G" || unit == "g") return n << 30;
  return std::nullopt;
}

namespace {

namespace fs = std::filesystem;

// A settings file is a few lines; anything larger is not one.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A relative path that stays inside the folder it is read from.
bool StaysInFolder(std::string_view path) {
  const fs::path p{std::string(path)};
  if (p.is_absolute()) return false;
  return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

// What a value may be and whether a file others could write may set it.
struct Check {
  std::string error;        // empty: the value is good
  bool needsTrust = false;  // runs a program or reaches outside the business folder
};

Check Bad(std::string text) {
  return {std::move(text), false};
}
Check Good(bool needsTrust) {
  return {"", needsTrust};
}

Check CheckPath(std::string_view what, std::string_view path) {
  if (path.empty()) return Bad(std::string(what) + " names no path");
  return Good(!StaysInFolder(path));
}

// The kinds of printer destination the ports know (print_destinations.cpp). A port
// that writes a file may be set by anyone's file as long as the file stays in the
// business folder; a device or a command needs the user's own file.
struct PrinterKind {
  std::string_view prefix;
  bool writesPath;
};
constexpr PrinterKind kPrinterKinds[] = {
    {"file:", true}, {"pdf:", true}, {"pdf-a4:", true}, {"device:", false}, {"command:", false},
};

Check CheckPrinter(std::string_view v) {
  for (const PrinterKind& kind : kPrinterKinds) {
    if (!StartsWith(v, kind.prefix)) continue;
    const std::string_view rest = v.substr(kind.prefix.size());
    if (kind.writesPath) return CheckPath(kind.prefix, rest);
    if (TrimSpacesAndTabs(rest).empty()) return Bad(std::string(kind.prefix) + " names nothing");
    return Good(true);
  }
  // A word and a colon in front of a path is a kind misspelt, not a file name.
  const size_t colon = v.find(':');
  if (colon != std::string_view::npos && colon > 0 &&
      std::all_of(v.begin(), v.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
      })) {
    return Bad("unknown kind \"" + std::string(v.substr(0, colon + 1)) +
               "\" (file:, device:, command:, pdf: or pdf-a4:)");
  }
  return CheckPath("the printer", v);
}

Check CheckSound(std::string_view v) {
  if (v == "tones" || v == "bell" || v == "off") return Good(false);
  if (StartsWith(v, "wav:")) return CheckPath("wav:", v.substr(4));
  return Bad("sound is tones, bell, off or wav:PATH, not \"" + std::string(v) + "\"");
}

Check CheckEscMs(std::string_view v) {
  int ms = -1;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
  if (ec != std::errc() || end != v.data() + v.size() || ms < 0 || ms > 5000)
    return Bad("esc_ms is a number of milliseconds from 0 to 5000, not \"" + std::string(v) + "\"");
  return Good(false);
}

Check CheckClock(std::string_view v) {
  if (v == "refuse" || v == "system") return Good(false);
  return Bad("clock is refuse or system, not \"" + std::string(v) + "\"");
}

Check CheckDrive(std::string_view v) {
  if (v.empty()) return Bad("the drive names no folder");
  return Good(true);  // a backup sent there leaves the business folder
}

Check CheckFolder(std::string_view v) {
  if (v.empty() || v[0] != '/')
    return Bad("folder is an absolute path, not \"" + std::string(v) + "\"");
  return Good(false);
}

Check CheckHistory(std::string_view v) {
  if (v == "on" || v == "off") return Good(false);
  return Bad("history is on or off, not \"" + std::string(v) + "\"");
}

Check CheckCount(std::string_view v) {
  int n = -1;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > 100000)
    return Bad("a number from 0 to 100000 is wanted, not \"" + std::string(v) + "\"");
  return Good(false);
}

Check CheckSize(std::string_view v) {
  if (!ByteSizeSetting(v))
    return Bad("history_size is a number of bytes, or with K, M or G, not \"" + std::string(v) +
               "\"");
  return Good(false);
}

// Folders separated by colons, each an absolute path.
std::vector<std::string_view> SplitFolders(std::string_view v) {
  std::vector<std::string_view> out;
  while (!v.empty()) {
    const size_t colon = v.find(':');
    const std::string_view part = TrimSpacesAndTabs(v.substr(0, colon));
    if (!part.empty()) out.push_back(part);
    if (colon == std::string_view::npos) break;
    v.remove_prefix(colon + 1);
  }
  return out;
}

Check CheckFolderList(std::string_view v) {
  const std::vector<std::string_view> folders = SplitFolders(v);
  if (folders.empty()) return Bad("the list names no folder");
  for (std::string_view f : folders)
    if (f[0] != '/' || f == "/")
      return Bad("each folder of the list is an absolute path other than /, not \"" +
                 std::string(f) + "\"");
  return Good(false);
}

using Checker = Check (*)(std::string_view);

// clang-format off
struct KeyRule { std::string_view key; Checker check; };
constexpr KeyRule kKeys[] = {
    {"LPT1", CheckPrinter}, {"LPT2", CheckPrinter}, {"LPT3", CheckPrinter},
    {"DRIVE_A", CheckDrive}, {"DRIVE_B", CheckDrive}, {"DRIVE_D", CheckDrive},
    {"DRIVE_E", CheckDrive}, {"DRIVE_F", CheckDrive},
    {"SOUND", CheckSound},
    {"ESC_MS", CheckEscMs},
    {"CLOCK", CheckClock},
    {"FOLDER", CheckFolder},  // where karv starts the suite; the user's file only
    // The versions saves keep (history.h); the user's file only.
    {"HISTORY", CheckHistory}, {"HISTORY_VERSIONS", CheckCount}, {"HISTORY_DAYS", CheckCount},
    {"HISTORY_KEEP", CheckCount}, {"HISTORY_SIZE", CheckSize},
    // The user's file only: business folders whose own karv.conf is trusted whole, and
    // folders outside a business folder that its links may lead to.
    {"TRUSTED_FOLDERS", CheckFolderList},
    {"LINK_FOLDERS", CheckFolderList},
};
// clang-format on

const KeyRule* FindKey(std::string_view key) {
  for (const KeyRule& rule : kKeys)
    if (rule.key == key) return &rule;
  return nullptr;
}

// The reason a line is not taken, or "" when it is.
// Pre: key is upper case; written is the key as the line has it.
std::string JudgeLine(std::string_view key, std::string_view written, std::string_view value,
                      SettingsTrust trust, bool userFile, bool& refused) {
  if (key == "DRIVE_C") return "drive C is always the business folder itself";
  const KeyRule* rule = FindKey(key);
  if (!rule) return "unknown setting \"" + std::string(written) + "\"";
  if (key.starts_with("HISTORY") && !userFile)
    return "the history settings are read from your own settings file only";
  if ((key == "FOLDER" || key == "TRUSTED_FOLDERS" || key == "LINK_FOLDERS") && !userFile) {
    refused = key != "FOLDER";  // a folder that would trust itself, or open others
    return std::string(written) + " is read from your own settings file only";
  }
  const Check check = rule->check(value);
  if (!check.error.empty()) return check.error;
  if (check.needsTrust && trust == SettingsTrust::FolderOnly) {
    refused = true;
    return "refused: " + std::string(written) +
           " may run a program or reach outside this folder, and this folder is not one your"
           " own settings file trusts (trusted_folders)";
  }
  return "";
}

// The file's text, or a problem; nothing at all when it is not there.
std::optional<std::string> ReadSettingsFile(const fs::path& file,
                                            std::vector<SettingsProblem>& problems) {
  // Non-blocking, so that a FIFO under this name cannot hold the program.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) problems.push_back({file, 0, std::strerror(errno), "", false});
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> text;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problems.push_back({file, 0, "not a regular file; ignored", "", false});
  } else if (size_t(st.st_size) > kMaxSettingsBytes) {
    problems.push_back({file, 0, "larger than 64 KiB; ignored", "", false});
  } else {
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got == bytes.size()) {
      text = std::move(bytes);
    } else {
      problems.push_back({file, 0, "could not be read; ignored", "", false});
    }
  }
  close(fd);
  return text;
}

void LoadInto(MachineSettings& settings, const fs::path& file, SettingsTrust trust, bool user) {
  std::vector<SettingsProblem> problems;
  auto text = ReadSettingsFile(file, problems);
  SettingsFile parsed;
  if (text) parsed = ParseMachineSettings(*text, file, trust, user);
  parsed.problems.insert(parsed.problems.begin(), problems.begin(), problems.end());
  settings.files.push_back(std::move(parsed));
}

}  // namespace

SettingsFile ParseMachineSettings(std::string_view text, const fs::path& file, SettingsTrust trust,
                                  bool userFile) {
  SettingsFile out;
  int number = 0;
  for (std::string_view line : DosTextLines(text)) {
    ++number;
    line = TrimSpacesAndTabs(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      out.problems.push_back({file, number, "not \"key = value\"", "", false});
      continue;
    }
    const std::string_view key = TrimSpacesAndTabs(line.substr(0, eq));
    const std::string_view value = TrimSpacesAndTabs(line.substr(eq + 1));
    bool refused = false;
    std::string reason = JudgeLine(UpperAscii(key), key, value, trust, userFile, refused);
    if (reason.empty()) {
      out.values[UpperAscii(key)] = std::string(value);
    } else {
      out.problems.push_back({file, number, std::move(reason), std::string(key), refused});
    }
  }
  return out;
}

std::optional<std::string> MachineSettings::Get(std::string_view key) const {
  const std::string k = UpperAscii(key);
  for (const SettingsFile& f : files) {
    auto it = f.values.find(k);
    if (it != f.values.end()) return it->second;
  }
  return std::nullopt;
}

std::vector<SettingsProblem> MachineSettings::Problems() const {
  std::vector<SettingsProblem> all;
  for (const SettingsFile& f : files) all.insert(all.end(), f.problems.begin(), f.problems.end());
  return all;
}

fs::path UserSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and is ignored.
  if (config && *config == '/') return fs::path(config) / "karv" / kMachineSettingsName;
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "karv" / kMachineSettingsName;
  return {};
}

namespace {

MachineSettings LoadUserSettings() {
  MachineSettings settings;
  const fs::path user = UserSettingsFile();
  if (!user.empty()) LoadInto(settings, user, SettingsTrust::Full, true);
  return settings;
}

std::vector<fs::path> FolderList(const MachineSettings& user, std::string_view key) {
  std::vector<fs::path> out;
  const std::optional<std::string> value = user.Get(key);
  if (!value) return out;
  for (std::string_view f : SplitFolders(*value)) out.emplace_back(std::string(f));
  return out;
}

// True when the folder is one the user's list names (the same folder by whatever path).
bool Listed(const fs::path& folder, const std::vector<fs::path>& list) {
  return std::any_of(list.begin(), list.end(), [&](const fs::path& f) {
    std::error_code ec;
    return fs::equivalent(folder, f, ec);
  });
}

}  // namespace

std::vector<fs::path> UserFolderList(std::string_view key) {
  return FolderList(LoadUserSettings(), key);
}

MachineSettings LoadMachineSettings(const fs::path& folder) {
  MachineSettings settings;
  std::error_code ec;
  fs::path local = fs::absolute(folder, ec);
  local = (ec ? folder : local.lexically_normal()) / kMachineSettingsName;
  const fs::path user = UserSettingsFile();
  // The business folder may be the configuration folder itself: one file, read once.
  if (!user.empty() && fs::equivalent(local, user, ec)) return LoadUserSettings();
  MachineSettings own = LoadUserSettings();
  // Owning the folder's file is no trust: an unzipped folder or a stick belongs to the
  // user too. Only a folder the user's own file names is trusted.
  const SettingsTrust trust = Listed(local.parent_path(), FolderList(own, "trusted_folders"))
                                  ? SettingsTrust::Full
                                  : SettingsTrust::FolderOnly;
  LoadInto(settings, local, trust, false);
  for (SettingsFile& f : own.files) settings.files.push_back(std::move(f));
  return settings;
}

std::string MachineSetting(std::string_view key) {
  const std::string name = "KARV_" + UpperAscii(key);
  if (const char* v = std::getenv(name.c_str()); v && *v) return v;
  return LoadMachineSettings(".").Get(key).value_or("");
}

std::vector<std::string> MachineSettingsReport() {
  std::vector<std::string> lines;
  for (const SettingsProblem& p : LoadMachineSettings(".").Problems()) {
    std::string where = p.file.string();
    if (p.line > 0) where += " line " + std::to_string(p.line);
    lines.push_back(where + ": " + p.reason);
  }
  return lines;
}

std::vector<std::string> RefusedSettingsNotice() {
  std::vector<std::string> lines;
  for (const SettingsProblem& p : LoadMachineSettings(".").Problems()) {
    if (!p.refused) continue;
    if (lines.empty())
      lines.push_back("THIS FOLDER'S KARV.CONF MAY NOT RUN PROGRAMS OR REACH OUTSIDE IT:");
    lines.push_back("LINE " + std::to_string(p.line) + ": " + UpperAscii(p.key) + " NOT USED");
  }
  if (!lines.empty()) lines.push_back("(YOUR OWN KARV.CONF MAY TRUST THE FOLDER: TRUSTED_FOLDERS)");
  return lines;
}

}  // namespace karv
