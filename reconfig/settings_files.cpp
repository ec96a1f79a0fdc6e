/*
 * Manages the locks on the two settings files through a run and puts their state into words. The
 * locks are taken before the settings are loaded, released for the next program and retaken if it
 * fails to start. Each file's inUse flag and problem text carry the outcome from one call to the
 * next, and LeavingReport reads them with the result of the save.
 */
#include "reconfig/settings_files.h"

#include "common/files/status.h"
#include "common/suite/names.h"
#include "common/ui/held_files.h"

namespace karv {

namespace {

// The message line: the boxes open on row 15, under the menu's labels.
constexpr int kProblemRow = 15;

// Changes only A to Z, so other CP437 bytes pass through unharmed.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool OpenSettingsFiles(Reconfig& rc) {
  bool shown = false;
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // A file already locked or already given up is skipped, so a second call does not wait for it
    // again.
    if (!file->lock.held() && !file->inUse) shown |= !TakeOrWait(rc, *file, name, kReconfigProgram);
  }
  LoadSettings(rc);
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // This check has to follow LoadSettings, which records read problems. Files in use are passed
    // over, as the lock loop has dealt with them.
    if (file->writable() || file->inUse) continue;
    BeepError(rc);
    ShowFileProblem(rc, name, file->problem, kProblemRow);
    shown = true;
  }
  return shown;
}

void TellFilesInUse(Reconfig& rc) {
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    if (!file->inUse) continue;
    BeepError(rc);
    ShowFileProblem(rc, name, file->problem, kProblemRow);
  }
}

void ReleaseSettingsFiles(Reconfig& rc) {
  rc.SettingsFile.lock.Release();
  rc.TaxCodeFile.lock.Release();
}

void RetakeSettingsFiles(Reconfig& rc) {
  for (auto [file, name] :
       {std::pair{&rc.SettingsFile, kSettingsFile}, std::pair{&rc.TaxCodeFile, kTaxCodeFile}}) {
    // Does not wait, and marks a file only when another copy holds it.
    if (file->inUse || file->lock.Take(name, kReconfigProgram) != FileLock::Result::Held) continue;
    file->problem = "IN USE BY " + file->lock.Holder();
    file->inUse = true;
  }
}

// The order of the tests matters: a status is given only for the file at which the save stopped.
// If writing MORETAX.DAT fails, a writable ZMR.CNF is reported simply as not saved.
std::string LeavingReport(const Reconfig& rc, const SaveOutcome& saved, const std::string& why) {
  std::string report = why + ".";
  for (auto [file, name, done] :
       {std::tuple{&rc.TaxCodeFile, kTaxCodeFile, saved.taxCodesSaved},
        std::tuple{&rc.SettingsFile, kSettingsFile, saved.settingsSaved}}) {
    report += std::string(" ") + name;
    if (done) {
      report += " saved.";
    } else if (!file->writable()) {
      report += " not saved: it " + Lower(file->problem) + ".";
    } else if (saved.file == std::string_view(name)) {
      report += std::string(" not saved: ") + status::Text(saved.status) + ".";
    } else {
      report += " not saved.";
    }
  }
  return report;
}

}  // namespace karv
