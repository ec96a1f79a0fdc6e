// Start-up, the main menu of 18 selections, and the launch of the next program.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/files/file_lock.h"
#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/suite/hand_over.h"
#include "common/ui/held_files.h"
#include "common/ui/history_notice.h"
#include "common/ui/printing.h"
#include "platform/machine_settings.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"
#include "reconfig/main_menu_table.h"
#include "reconfig/reconfig.h"
#include "reconfig/settings_files.h"
#include "reconfig/store.h"

namespace karv {

namespace {

// The first line of RUNWHAT.DAT, which is then deleted; nothing when there is none.
// A note that cannot be read holds no request, and it is still deleted when possible.
std::optional<std::string> TakeHandOverRequest() {
  const std::filesystem::path note = OnDiskName(kHandOverFile);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(note, ec))) return std::nullopt;
  const FileRead read = ReadFileStart(note, kHandOverReadLimit);
  std::string request = ReadHandOverText(read.bytes).Module;
  DeleteFile(note);
  return request;
}

// The numeric value of a typed selection, as the menu reads it: blanks skipped, then
// digits; anything else ends the number.
int SelectionValue(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void DrawMenuScreen(Reconfig& rc) {
  const std::string line(71, char(196));
  NewScreen(rc);
  DrawBox(rc, 2, 3, 23, 78, attr::CyanFrame, attr::White);
  DrawBox(rc, 1, 16, 3, 64, attr::RedFrame, 121);
  ShowText(rc, " " + std::string(ProgramTitle) + " - RECONFIGURE PROGRAM ", 2, 0,
           attr::BlackOnGrey);
  FastPrint(rc, line, 4, 5, attr::Grey);
  FastPrint(rc,
            "   RUN FILES" + std::string(13, ' ') + "SETTINGS" + std::string(20, ' ') +
                "FUNCTIONS         ",
            5, 5, attr::BlackOnGrey);
  FastPrint(rc, line, 6, 5, attr::Grey);
  for (const MenuSelection& s : MainMenuSelections()) {
    FastPrint(rc, s.label, s.row, s.labelCol, attr::Yellow);
    FastPrint(rc, std::to_string(s.number), s.row, s.numberCol, attr::White);
  }
  FastPrint(rc, line, 16, 5, attr::Grey);
  FastPrint(rc, std::string(71, ' '), 17, 5, attr::BlackOnGrey);
  ShowText(rc, "(Press 'F-10' Key To Save All Settings & Exit This Program)", 17, 0,
           attr::BlackOnGrey);
  FastPrint(rc, line, 18, 5, attr::Grey);
  DrawBox(rc, 19, 18, 21, 64, attr::RedFrame, attr::White);
  ShowText(rc, "Enter The 'NUMBER' Of Your Selection: ", 20, 0, attr::White, 1);
  StatusBar(rc);
}

void DrawMainMenu(Reconfig& rc) {
  DrawMenuScreen(rc);
  if (!rc.settingsLoaded) {
    rc.settingsLoaded = true;
    if (OpenSettingsFiles(rc)) DrawMenuScreen(rc);
  }
}

// After a launch that did not happen, F10 at the prompt tries once more and then leaves
// the program whether or not anything could be started.
void ShowLeaveHint(Reconfig& rc) {
  FastPrint(rc, std::string(71, ' '), 17, 5, attr::BlackOnGrey);
  ShowText(rc, "(Press 'F-10' Again To Save What Can Be Saved & Exit This Program)", 17, 0,
           attr::BlackOnGrey);
}

void WriteHandOverFile(const Reconfig& rc, std::string_view module) {
  // A failure here is not the user's to deal with: ZMR_2 then asks for the module.
  ReplaceFileBytes(kHandOverFile, WriteHandOverText(HandOverFor(module, rc.Settings)));
}

enum class LaunchResult { Started, Missing, Failed };

// Saves everything and starts the target in place of this program; module (for ZMR_2)
// goes into the hand-over note.
LaunchResult Launch(Reconfig& rc, const std::string& target, std::string_view module = "") {
  Launcher& launcher = rc.machine.launcher;
  if (!launcher.Exists(target)) {
    BeepShort(rc);
    AskYesNoBox(rc, "MISSING FILE - " + target + ":", 15);
    return LaunchResult::Missing;
  }
  TellUnsavedFiles(rc);  // the changes to the files the save leaves go now
  DrawBox(rc, 7, 15, 11, 66, attr::RedFrame, attr::White);
  const std::string shown(module.empty() ? target : module);
  ShowText(rc, " SAVING ALL SETTINGS - LOADING \"" + shown + "\"", 9, 0, attr::Blinking);
  rc.console().Present();  // a slow disk must not look like a menu that hangs
  if (const SaveOutcome saved = SaveSettings(rc); !saved) {
    // Starting the next program now would lose every change: stay here instead.
    BeepError(rc);
    AskYesNoBox(rc,
                "ERROR SAVING SETTINGS - " + std::string(saved.file) + " - " +
                    ReasonForBox(FailureReason(saved.status), kBoxReasonWidth) + ":",
                15);
    return LaunchResult::Failed;
  }
  TellHistoryProblem(rc, 15);
  if (target == kInventoryProgram) WriteHandOverFile(rc, module);
  ReleaseSettingsFiles(rc);
  CursorState& cursor = rc.console().Cursor();
  cursor.row = 25;
  cursor.col = 80;
  cursor.visible = false;
  rc.console().Present();
  const std::string failure = launcher.Start(target);
  if (failure.empty()) return LaunchResult::Started;
  RetakeSettingsFiles(rc);
  BeepError(rc);
  AskYesNoBox(rc, "CANNOT START " + target + " - " + failure + ":", 15);
  return LaunchResult::Failed;
}

// What one selection leads to: a redrawn menu, the prompt again, or the end; and
// whether it was a launch that did not happen.
enum class Next { Redraw, AskAgain, Ended };
struct Step {
  Next next;
  bool notLaunched = false;
};

Step AfterLaunch(LaunchResult r) {
  switch (r) {
    case LaunchResult::Started: return {Next::Ended};
    case LaunchResult::Missing: return {Next::AskAgain, true};
    case LaunchResult::Failed: break;
  }
  return {Next::Redraw, true};
}

// Pre: the typed number names a selection. A number typed other than as the menu shows it
// ("01") only redraws the menu.
Step Select(Reconfig& rc, const std::string& choice) {
  const int value = SelectionValue(choice);
  const MenuSelection& s = *FindSelection(value);
  if (choice != std::to_string(value)) return {Next::Redraw};
  switch (s.action) {
    case MenuAction::Launch: return AfterLaunch(Launch(rc, s.program, s.module));
    case MenuAction::Reserved: BeepShort(rc); return {Next::Redraw};
    case MenuAction::Screen: break;
  }
  s.screen(rc);
  if (s.f10StartsMain && rc.LastKey == lastkey::F10) {
    const Step step = AfterLaunch(Launch(rc, kMainProgram));
    return {step.next == Next::Ended ? Next::Ended : Next::Redraw, step.notLaunched};
  }
  return {Next::Redraw};
}

// F10 once more after a launch that did not happen, and still nothing to start: save
// what can be saved and end, telling the shell what was and was not saved.
int LeaveWithoutLaunch(Reconfig& rc, std::string& message) {
  const SaveOutcome saved = SaveSettings(rc);
  ReleaseSettingsFiles(rc);
  const std::string why = rc.machine.launcher.Exists(kMainProgram)
                              ? "Ended without starting a program"
                              : "Ended without starting a program: ZMR.EXE is missing";
  message = LeavingReport(rc, saved, why);
  return saved ? 0 : 1;
}

}  // namespace

int RunReconfig(Machine& machine, std::string* leaving) {
  // What this folder's writers left when they were killed; a live writer's files stay.
  SweepStaleFiles(".");
  Reconfig rc(machine);
  if (auto request = TakeHandOverRequest()) {
    if (RequestOf(*request) == kCompressRequest) {
      RunCompressRequest(rc);
      return 0;
    }
  }
  rc.settingsLoaded = false;
  bool offerLeave = false;  // the last selection was a launch that did not happen
  bool firstMenu = true;
  for (;;) {
    DrawMainMenu(rc);
    // Lines of this folder's karv.conf that were not used because the folder is not
    // trusted: named over the first menu, not only on the shell afterwards.
    if (std::exchange(firstMenu, false)) {
      if (const auto refused = RefusedSettingsNotice(); !refused.empty())
        NoticeUntilKey(rc, refused, 9);
    }
    if (offerLeave) ShowLeaveHint(rc);
    for (;;) {
      rc.console().TextAttr = attr::White;
      std::string field;
      InputField(rc, field, 2, 20, 59, charclass::Digits, false, attr::White, Pastes::Refused);
      Step step;
      if (rc.LastKey == lastkey::F10) {
        if (offerLeave) {
          // Once more as usual when there is something to start; then out in any case.
          if (rc.machine.launcher.Exists(kMainProgram) &&
              Launch(rc, kMainProgram) == LaunchResult::Started)
            return 0;
          std::string message;
          const int status = LeaveWithoutLaunch(rc, message);
          if (leaving) *leaving = message;
          return status;
        }
        step = AfterLaunch(Launch(rc, kMainProgram));
      } else {
        if (!FindSelection(SelectionValue(field))) {
          BeepShort(rc);
          continue;
        }
        step = Select(rc, field);
      }
      if (step.next == Next::Ended) return 0;
      offerLeave = step.notLaunched;
      if (step.next == Next::Redraw) break;
      if (offerLeave) ShowLeaveHint(rc);
    }
  }
}

}  // namespace karv
