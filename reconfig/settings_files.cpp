/*
 * Takes, releases and retakes the locks on the two files, and tells the user which of them cannot
 * be saved. Each file carries its own state: whether its lock is held, whether another copy has
 * it, and the text of its problem. Opening fills that state in, and the later notices and the
 * report for the shell are worded from it. Both locks are sought before the settings are loaded.
 */
#include "reconfig/settings_files.h"

#include <filesystem>

#include "common/files/fileops.h"
#include "common/files/save_problems.h"
#include "platform/status.h"
#include "common/suite/names.h"
#include "common/ui/held_files.h"
#include "platform/text/failure_reason.h"

namespace karv {

namespace {

// The message line: the boxes open on row 15, under the menu's labels.
constexpr int kProblemRow = 15;

// Changes only A to Z, so the result does not depend on a locale and other bytes stay as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The box over the main menu when the business folder takes no file: the program still
// runs, and nothing changed in it can be saved. Closed by any key.
void ShowFolderNotWritable(Reconfig& rc, int status) {
  std::string folder = std::filesystem::current_path().string();
  constexpr size_t kFolderWidth = 60;
  // Keeps the end of the path, which tells folders apart best: of 80 characters the last 57
  // remain, and the three dots make 60.
  if (folder.size() > kFolderWidth)
    folder = "..." + folder.substr(folder.size() - kFolderWidth + 3);
  BeepError(rc);
  DrawBox(rc, 12, 8, 18, 73, attr::RedFrame, attr::White);
  ShowText(rc,
           "THIS FOLDER CANNOT BE WRITTEN (" +
               ReasonForBox(FailureReason(status), kBoxReasonWidth) + "):",
           13, 0, attr::White);
  ShowText(rc, folder, 14, 0, attr::Yellow);
  ShowText(rc, "SETTINGS CHANGED HERE WILL NOT BE SAVED", 15, 0, attr::White);
  ShowText(rc, "Press Any Key To Continue....", 17, 0, attr::White);
  rc.console().Cursor().visible = false;
  ReadKey(rc);
}

}  // namespace

bool OpenSettingsFiles(Reconfig& rc) {
  bool shown = false;
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // A file already held or known to be in use is passed over, so the user is not asked about it
    // twice.
    if (!file->lock.held() && !file->inUse) shown |= !TakeOrWait(rc, *file, name, kReconfigProgram);
  }
  // Comes after the locks, so that another copy cannot save between this load and the taking of a
  // lock.
  LoadSettings(rc);
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // Files in use were dealt with in the first loop; this one names those left alone for another
    // reason.
    if (file->writable() || file->inUse) continue;
    BeepError(rc);
    ShowFileProblem(rc, name, file->problem, kProblemRow);
    shown = true;
  }
  // Tried once for both files. Only a file still writable gets the folder's reason, so an earlier
  // problem keeps its own text.
  if (const int st = TryTemporaryBeside(OnDiskName(kSettingsFile)); st != status::Ok) {
    ShowFolderNotWritable(rc, st);
    shown = true;
    const std::string problem =
        "CANNOT BE SAVED HERE (" + ReasonForBox(FailureReason(st), kBoxReasonWidth) + ")";
    for (HeldFile* file : {&rc.SettingsFile, &rc.TaxCodeFile})
      if (file->writable()) file->problem = problem;
  }
  return shown;
}

void TellUnsavedFiles(Reconfig& rc) {
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    if (file->writable()) continue;
    BeepError(rc);
    AskYesNoBox(rc, UnsavedFileText(name, file->problem), kProblemRow);
  }
}

void ReleaseSettingsFiles(Reconfig& rc) {
  rc.SettingsFile.lock.Release();
  rc.TaxCodeFile.lock.Release();
}

void RetakeSettingsFiles(Reconfig& rc) {
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // Only a lock found held by another marks the file as in use; other results leave its state
    // alone.
    if (file->inUse || file->lock.Take(name, kReconfigProgram) != FileLock::Result::Held) continue;
    file->problem = "IN USE BY " + file->lock.Holder();
    file->inUse = true;
  }
}

std::string LeavingReport(const Reconfig& rc, const SaveOutcome& saved, const std::string& why) {
  std::string report = why + ".";
  for (auto [file, name, done] :
       {std::tuple{&rc.TaxCodeFile, kTaxCodeFile, saved.taxCodesSaved},
        std::tuple{&rc.SettingsFile, kSettingsFile, saved.settingsSaved}}) {
    // The order of the tests matters: saved first, then the file's own problem, then the failure
    // status if the save names this file. A file with none of these is just "not saved".
    report += std::string(" ") + name;
    if (done) {
      report += " saved.";
    } else if (!file->writable()) {
      report += " not saved: it " + Lower(file->problem) + ".";
    } else if (saved.file == std::string_view(name)) {
      report += std::string(" not saved: ") + std::string(FailureReason(saved.status)) + ".";
    } else {
      report += " not saved.";
    }
  }
  return report;
}

}  // namespace karv
