/*
 * Takes the lock on a file before it is written, and words the messages for files that stay
 * unsaved or unchanged. While the lock is held elsewhere, TakeOrWait draws a box, looks for Esc,
 * pauses and tries again. Giving up stores the holder text in the HeldFile, and FileProblemText
 * later recognises such a text by its opening words to choose the ending.
 */
#include "common/ui/held_files.h"

#include <optional>
#include <string>

#include "common/files/save_problems.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr size_t kHolderWidth = 30;
constexpr int kWaitTicks = 9;  // half a second between two tries
// Must match the capitals that InUse produces, since FileProblemText compares the start of the
// problem exactly.
constexpr std::string_view kInUseBy = "IN USE BY ";

std::string InUse(const FileLock& lock) {
  std::string who = lock.Holder();
  if (who.size() > kHolderWidth) who.resize(kHolderWidth);
  return UpperAscii(InUseReason(who));
}

void DrawWaitBox(UiContext& ui, std::string_view name, const std::string& inUse) {
  DrawBox(ui, 13, 8, 17, 73, attr::RedFrame, attr::White);
  ShowText(ui, std::string(name) + " IS " + inUse, 14, 0, attr::White);
  ShowText(ui, "WAITING UNTIL IT IS FREE", 15, 0, attr::Blinking);
  ShowText(ui, "Press 'Esc' To Go On Without Saving " + std::string(name), 16, 0, attr::Yellow);
}

}  // namespace

bool TakeOrWait(UiContext& ui, HeldFile& file, const std::filesystem::path& name,
                std::string_view program) {
  const std::string shown = name.filename().string();
  // Stays empty until the first refused try, so a free file leaves the screen untouched. Later
  // tries must not save again, or they would store the box itself.
  std::optional<SavedRect> covered;
  for (;;) {
    const FileLock::Result r = file.lock.Take(name, program);
    if (r != FileLock::Result::Held) break;
    // Asked again on each try, as the holder may have changed.
    const std::string inUse = InUse(file.lock);
    if (!covered) covered = SaveScreenRect(ui, 13, 1, 17, 80);
    DrawWaitBox(ui, shown, inUse);
    // KeyWaiting is tested first so that the loop doesn't stop in ReadKey. A key other than Esc is
    // read and dropped.
    if (ui.console().KeyWaiting() && ReadKey(ui).scan == scan::Esc) {
      RestoreScreenRect(ui, *covered);
      file.problem = inUse;
      file.inUse = true;
      return false;
    }
    ui.machine.clock.WaitTicks(kWaitTicks);
  }
  if (covered) RestoreScreenRect(ui, *covered);
  return true;
}

std::string FileProblemText(std::string_view name, std::string_view problem) {
  const bool inUse = problem.starts_with(kInUseBy);
  return std::string(name) + " " + std::string(problem) +
         (inUse ? " - NOT SAVED:" : " - NOT CHANGED:");
}

std::string UnsavedFileText(std::string_view name, std::string_view problem) {
  return std::string(name) + " " + std::string(problem) + " - NOT SAVED:";
}

std::string SaveFailureText(std::string_view name, int status) {
  const std::string reason = SaveFailureReason(status, std::filesystem::path(name));
  return std::string(name) + " NOT SAVED - " + ReasonForBox(reason, kBoxReasonWidth) +
         ": OLD FILE KEPT:";
}

// The answer isn't used, but the box overwrites ui.Answer and ui.LastKey.
void ShowFileProblem(UiContext& ui, std::string_view name, std::string_view problem, int row) {
  AskYesNoBox(ui, FileProblemText(name, problem), row);
}

}  // namespace karv
