// Start-up and hand-back of ZMR_2.
#include "common/files/file_lock.h"
#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/suite/date_formats.h"
#include "common/suite/hand_over.h"
#include "common/ui/held_files.h"
#include "invpack/packing.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"
#include "platform/text/text.h"

namespace karv {

namespace {

// A hand-over note of fewer than five lines leaves the missing values at their defaults.
void ReadHandOver(Zmr2& z, const std::filesystem::path& file) {
  const HandOverNote note = ReadHandOverText(ReadFileStart(file, kHandOverReadLimit).bytes);
  z.ModuleName = note.Module;
  if (note.DateFormat) z.DateFormat = *note.DateFormat;
  if (note.CurrencySymbol) z.CurrencySymbol = *note.CurrencySymbol;
  if (note.FractionSymbol) z.FractionSymbol = *note.FractionSymbol;
  DeleteFile(file);  // a note that cannot be deleted is read again next time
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

int HandBack(Zmr2& z) {
  zmr2::EndPrintJob(z);  // the printer channel is the only file left open
  z.console().Cursor().visible = false;
  z.console().Present();
  const std::string reason = z.machine.launcher.Start(z.NextProgram);
  if (reason.empty()) return 0;
  BeepError(z);
  zmr2::AskYesNo(z, "UNABLE TO START " + z.NextProgram + ":", 12);
  z.ExitMessage = "cannot start " + z.NextProgram + ": " + reason;
  return 1;
}

// Without ZMR.CNF there is no printer kind and no reconfigure data to go back to;
// the program says so and ends, leaving every file as it was.
int MissingSettings(Zmr2& z) {
  z.console().Clear(attr::Grey);
  BeepError(z);
  zmr2::AskYesNo(z, "MISSING FILE - ZMR.CNF:", 12);
  z.console().Cursor().visible = false;
  z.ExitMessage =
      "ZMR.CNF is missing. Start CNFZMR20.EXE once to write the settings, then try "
      "again.";
  return 2;
}

// A ZMR.CNF that is there but cannot be read is not a missing one: the program says
// which and why, and ends with every file as it was.
int UnreadableSettings(Zmr2& z, const std::string& problem) {
  z.console().Clear(attr::Grey);
  BeepError(z);
  zmr2::AskYesNo(z, FileProblemText(kSettingsFile, problem), 12);
  z.console().Cursor().visible = false;
  z.ExitMessage = std::string(kSettingsFile) + " " + problem + ".";
  return 2;
}

}  // namespace

int RunZmr2(Zmr2& z) {
  // What this folder's writers left when they were killed; a live writer's files stay.
  SweepStaleFiles(".");
  z.NextProgram = kReconfigProgram;
  if (const std::filesystem::path note = OnDiskName(kHandOverFile); FileExists(note)) {
    ReadHandOver(z, note);
  } else {
    AskModuleName(z);
  }

  const std::string module = RequestOf(z.ModuleName);
  if (module != kPackListModule && module != kInventoryModule) {
    z.console().TextAttr = attr::Grey;
    z.console().Clear(attr::Grey);
    z.console().Print("\r\nLoading Main Program - ZMR.EXE");
    z.NextProgram = kMainProgram;
    return HandBack(z);
  }

  z.TodayText = DateText(z.machine.clock.Now(), z.DateFormat);
  const FileRead settings =
      ReadFileStart(OnDiskName(kSettingsFile), kWholeFileLimit, OverLimit::Refuse);
  if (settings.outcome == ReadOutcome::Missing) return MissingSettings(z);
  if (!settings.Read()) return UnreadableSettings(z, ReadProblem(settings));
  ReadSettingsText(settings.bytes, z.Settings);

  zmr2::SetupPrinter(z);

  if (module == kInventoryModule) {
    InventoryManager(z);
  } else {
    PackingListModule(z);
    z.NextProgram = kMainProgram;
  }
  return HandBack(z);
}

}  // namespace karv
