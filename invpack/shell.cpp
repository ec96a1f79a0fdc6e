// Start-up and hand-back of ZMR_2.
#include <fstream>
#include <iterator>
#include <vector>

#include "common/files/fileops.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"

namespace karv {

namespace {

std::string ReadWhole(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines ended by CR LF (or LF alone); a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string TrimSpaces(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// A hand-over note of fewer than five lines leaves the missing values at their defaults.
void ReadHandOver(Zmr2& z) {
  const std::vector<std::string> lines = SplitLines(ReadWhole(kHandOverFile));
  std::string* targets[] = {&z.ModuleName, &z.DateFormat, nullptr, &z.CurrencySymbol,
                            &z.FractionSymbol};
  for (size_t i = 0; i < lines.size() && i < std::size(targets); ++i)
    if (targets[i]) *targets[i] = lines[i];
  DeleteFile(kHandOverFile);  // a note that cannot be deleted is read again next time
}

// The DOS-prompt form: one line typed at the cursor and echoed, ended by Enter.
void AskModuleName(Zmr2& z) {
  Console& con = z.console();
  con.TextAttr = attr::Grey;
  con.Clear(attr::Grey);
  con.Cursor().visible = true;
  con.Print("Please Press Enter Key: ");
  std::string typed;
  for (;;) {
    const KeyPress k = ReadKey(z);
    if (k.ch == '\r') break;
    if (k.ch == 8) {
      if (!typed.empty()) {
        typed.pop_back();
        con.Print("\b \b");
      }
    } else if (k.ch >= 32 && typed.size() < 40) {
      typed += static_cast<char>(k.ch);
      con.Print(std::string(1, static_cast<char>(k.ch)));
    }
  }
  con.Print("\r\n");
  z.ModuleName = typed;
}

void CloseAllFiles(Zmr2& z) {
  EndPrintJob(z);
  z.PrintChannelOpen = false;
}

int HandBack(Zmr2& z) {
  CloseAllFiles(z);
  z.console().Cursor().visible = false;
  z.console().Present();
  const std::string reason = z.machine.launcher.Start(z.NextProgram);
  if (reason.empty()) return 0;
  BeepError(z);
  AskYesNo(z, "UNABLE TO START " + z.NextProgram + ":", 12);
  z.ExitMessage = "cannot start " + z.NextProgram + ": " + reason;
  return 1;
}

// Without ZMR.CNF there is no printer kind and no reconfigure data to go back to;
// the program says so and ends, leaving every file as it was.
int MissingSettings(Zmr2& z) {
  z.console().Clear(attr::Grey);
  BeepError(z);
  AskYesNo(z, "MISSING FILE - ZMR.CNF:", 12);
  z.console().Cursor().visible = false;
  z.ExitMessage =
      "ZMR.CNF is missing. Start CNFZMR20.EXE once to write the settings, then try "
      "again.";
  return 2;
}

}  // namespace

void ReadSettingsFile(Zmr2& z, std::string_view bytes) {
  const std::vector<std::string> lines = SplitLines(bytes);
  for (size_t i = 1; i < lines.size() && i <= kConfigEntries; ++i)
    z.Settings[i - 1] = TrimSpaces(lines[i]);
}

std::string MakeTodayText(std::string_view dateFormat, const DateTime& now) {
  auto two = [](int v) {
    v = (v % 100 + 100) % 100;
    return std::string{char('0' + v / 10), char('0' + v % 10)};
  };
  const std::string m = two(now.month), d = two(now.day), y = two(now.year);
  if (dateFormat == "MM/DD/YY") return m + "/" + d + "/" + y;
  if (dateFormat == "DD/MM/YY") return d + "/" + m + "/" + y;
  if (dateFormat == "YY/MM/DD") return y + "/" + m + "/" + d;
  return "";
}

int RunZmr2(Zmr2& z) {
  z.NextProgram = kReconfigProgram;
  if (FileExists(kHandOverFile)) {
    ReadHandOver(z);
  } else {
    AskModuleName(z);
  }

  const std::string module = Upper(z.ModuleName);
  if (module != "PACKLIST" && module != "INVENTORY") {
    z.console().TextAttr = attr::Grey;
    z.console().Clear(attr::Grey);
    z.console().Print("\r\nLoading Main Program - ZMR.EXE");
    z.NextProgram = kMainProgram;
    return HandBack(z);
  }

  z.TodayText = MakeTodayText(z.DateFormat, z.machine.clock.Now());
  if (!FileExists(kConfigFile)) return MissingSettings(z);
  ReadSettingsFile(z, ReadWhole(kConfigFile));

  SetupPrinter(z);
  z.PrintChannelOpen = true;

  if (module == "INVENTORY") {
    InventoryManager(z);
  } else {
    // The packing-list module is not part of this program yet: a short beep, and on
    // to the main program as the module would.
    BeepShort(z);
    z.NextProgram = kMainProgram;
  }
  return HandBack(z);
}

}  // namespace karv
