#include "reconfig/backup.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/files/backup_files.h"
#include "common/files/dir_listing.h"
#include "common/files/fileops.h"
#include "common/ui/held_files.h"
#include "platform/text/failure_reason.h"
#include "reconfig/work_progress.h"

namespace karv {

namespace {

// Where a flow goes when it ends: back to the menu screen, or out of BackupMenu.
enum class After { Menu, Leave };

// Pre: GetChoice (or AskYesNoBox) has just returned. Esc, F1 and F10 leave BackupMenu;
// every other key goes on.
bool ExitKeyLeaves(Reconfig& rc) {
  if (!LeavesScreen(rc.LastKey)) return false;
  if (rc.LastKey != lastkey::Esc) rc.Answer = ExtendedKeyText(static_cast<uint8_t>(-rc.LastKey));
  return true;
}

void PlainBeep(Reconfig& rc) {
  rc.machine.speaker.Bell();
}

// A long file operation follows: show what the screen says first.
void ShowNow(Reconfig& rc) {
  rc.console().Present();
}

// DATA.FIL and DATA.BAK locked for the length of one flow, so that a second copy of
// the program does not restore or back up under this one. Empty after Esc at the wait.
struct FlowLocks {
  HeldFile data, backup;
};
std::optional<FlowLocks> LockBackupFiles(Reconfig& rc) {
  std::optional<FlowLocks> locks(std::in_place);
  if (!TakeOrWait(rc, locks->data, kDataFile, kReconfigProgram) ||
      !TakeOrWait(rc, locks->backup, kBackupFile, kReconfigProgram))
    return std::nullopt;
  return locks;
}

// A file of the flows in the current folder under its name on disk: a folder carried
// over from DOS may hold data.fil.
std::filesystem::path Local(const char* dosName) {
  return OnDiskName(dosName);
}

// A new backup takes DATA.FIL's mode, as a copy of it should.
ReplaceOptions LikeDataFile() {
  ReplaceOptions options;
  options.modeFrom = Local(kDataFile);
  return options;
}

After CopyFailure(Reconfig& rc, std::string_view what = " COPY FAILURE - UNABLE TO COPY FILE: ") {
  PlainBeep(rc);
  DrawBox(rc, 22, 19, 24, 61, attr::RedFrame, attr::BlackOnGrey);
  ShowText(rc, what, 23, 0, attr::BlinkingOnRed, 1);
  DeleteFile(kBackupTemp);
  ReadFreshKey(rc);
  return After::Menu;
}

// True when drive d is ready; otherwise the reason is shown until a key is pressed.
bool DriveReady(Reconfig& rc, char d) {
  const std::string drive(1, d);
  const int st = DriveStatus(rc.machine.drives, drive);
  if (st == drive_status::Ready) return true;
  const char* what = st == drive_status::BadDisk    ? ": -- BAD DISK: "
                     : st == drive_status::NotReady ? ": - OPEN DOOR: "
                                                    : ": - NO SUCH DRIVE: ";
  DrawBox(rc, 22, 20, 24, 60, attr::RedFrame, attr::BlackOnGrey);
  ShowText(rc, " ERROR: DRIVE " + drive + what, 23, 0, attr::BlinkingOnRed);
  rc.console().Cursor().visible = false;
  PlainBeep(rc);
  ReadKey(rc);
  return false;
}

// The drive question over rows 15-17: a letter A-F, or nothing when BackupMenu is to
// be left. An exit key that does not leave names no drive, so the question comes again.
std::optional<char> AskDrive(Reconfig& rc, std::string_view question) {
  for (;;) {
    const SavedRect saved = SaveScreenRect(rc, 15, 1, 17, 80);
    DrawBox(rc, 15, 7, 17, 73, attr::RedFrame, attr::White);
    ShowText(rc, question, 16, 0, attr::White, 1);
    GetChoice(rc, "ABCDEF");
    RestoreScreenRect(rc, saved);
    if (ExitKeyLeaves(rc)) return std::nullopt;
    if (rc.LastKey == 0) return rc.Answer[0];
    BeepShort(rc);
  }
}

// The drive question until a drive other than the current one is chosen. again is
// drawn before each repeat (the flow's first screen, or nothing).
template <typename Redraw>
std::optional<char> AskOtherDrive(Reconfig& rc, std::string_view question, Redraw again) {
  for (;;) {
    std::optional<char> d = AskDrive(rc, question);
    // A letter set to the current folder is the current drive under another name.
    if (!d ||
        (*d != CurrentDrive(rc.machine.drives) && !StandsForCurrentFolder(rc.machine.drives, *d)))
      return d;
    BeepShort(rc);
    again();
  }
}

// A file on drive d; nothing when the letter stands for no directory.
std::optional<std::filesystem::path> OnDrive(Reconfig& rc, char d, const char* name) {
  const std::optional<std::filesystem::path> root = rc.machine.drives.Root(d);
  if (!root) return std::nullopt;
  return OnDiskName(*root / name);
}

// Rows 9-17 of flow B's box blanked, as its report does.
void BlankInsuranceBox(Reconfig& rc) {
  for (int row = 9; row <= 17; ++row) ShowText(rc, std::string(70, ' '), row, 0, attr::White);
}

// The disk of drive d holds the old backup but not both: say so, and ask whether the
// old one may be replaced in place (the new one is kept here meanwhile).
bool ReplaceInPlaceAsked(Reconfig& rc, const std::string& drive) {
  BlankInsuranceBox(rc);
  PlainBeep(rc);
  ShowText(rc, "NOT ENOUGH ROOM ON DRIVE " + drive + ": FOR A NEW BACKUP BESIDE THE OLD ONE", 13, 0,
           attr::Yellow);
  ShowText(rc, "Replace The Old '" + drive + ":DATA.BAK' In Place? (Y/N): ", 15, 0, attr::White, 1);
  FlushKeyboard(rc);          // keys typed while the backup was made answer nothing
  return GetYesNo(rc, "YN");  // only Y, N and Esc answer: replacing drops the old backup
}

// A name for the screen, cut from the left to the width of flow B's box.
std::string FitName(const std::filesystem::path& name) {
  std::error_code ec;
  std::string text = std::filesystem::absolute(name, ec).string();
  constexpr size_t kWidth = 70;
  if (text.size() > kWidth) text = "..." + text.substr(text.size() - (kWidth - 3));
  return text;
}

// The new backup did not go onto drive d: what the drive now holds, and where the new
// backup is (kept: the status of keeping it here), then the copy failure.
enum class OnDriveNow { OldBackup, Nothing, NoBackupAnyMore };
After NotOnDrive(Reconfig& rc, const std::string& drive, OnDriveNow now, int kept) {
  BlankInsuranceBox(rc);
  if (now == OnDriveNow::NoBackupAnyMore) {
    ShowText(rc, "DRIVE " + drive + ": NOW HOLDS NO BACKUP - THE NEW ONE COULD NOT BE WRITTEN", 11,
             0, attr::Yellow);
  } else {
    ShowText(rc, "NOT ENOUGH ROOM ON DRIVE " + drive + ": FOR THE NEW BACKUP", 11, 0, attr::Yellow);
    if (now == OnDriveNow::OldBackup)
      ShowText(rc, "ITS OLD BACKUP IS KEPT AS IT WAS", 12, 0, attr::Yellow);
  }
  if (kept == status::Ok) {
    ShowText(rc, "THE NEW BACKUP IS KEPT IN THIS FOLDER AS " + std::string(kKeptBackup) + ":", 14,
             0, attr::White);
    ShowText(rc, FitName(Local(kKeptBackup)), 15, 0, attr::White);
  } else if (kept == status::Failed) {
    ShowText(rc, "AND THIS FOLDER HAS NO ROOM TO KEEP IT", 14, 0, attr::White);
  } else {
    std::string why = status::Text(kept);
    for (char& c : why) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ShowText(rc, "IT COULD NOT BE KEPT IN THIS FOLDER (" + why + ")", 14, 0, attr::White);
  }
  return CopyFailure(rc);
}

// A restore that may go on only when the user says so: why, in a red box over rows
// 11-15, and a question that only Y answers.
bool GoOnAnyway(Reconfig& rc, std::string_view why, std::string_view question) {
  const SavedRect saved = SaveScreenRect(rc, 11, 17, 15, 62);
  PlainBeep(rc);
  DrawBox(rc, 11, 17, 15, 63, attr::RedFrame, attr::White);
  ShowText(rc, why, 12, 0, attr::White);
  ShowText(rc, question, 14, 0, attr::White, 1);
  FlushKeyboard(rc);  // keys typed while it worked answer nothing
  const bool yes = GetYesNoOrLeave(rc, "YN");
  RestoreScreenRect(rc, saved);
  return yes;
}

// Why a backup needs the user's word before it is used.
std::string_view ConsentReason(BackupVerdict v) {
  switch (v) {
    case BackupVerdict::OtherCheck: return "DATA.CHK IS FOR ANOTHER BACKUP";
    case BackupVerdict::LongTail: return "DATA.BAK HAS DATA AFTER ITS END CODE";
    default: break;
  }
  return "DATA.BAK IS CUT SHORT OR DAMAGED";
}

bool UseAnyway(Reconfig& rc, BackupVerdict v) {
  return GoOnAnyway(rc, ConsentReason(v), "Restore It Anyway? (Y/N): ");
}

// How a restore ended. Taken: done with a backup that nothing could vouch for, on the
// user's word.
enum class Restore { Done, Taken, Damaged, Declined, Failed };

// The DATA.FIL a restore replaces is kept as DATA.OLD beside it; when it cannot be,
// the restore goes on only on the user's word. Pre: nothing replaced yet.
Restore KeepDataFile(Reconfig& rc, KeptFile& kept) {
  const int st = kept.Prepare(Local(kDataFile), kReplacedDataFile);
  if (st == status::Ok) return Restore::Done;
  return GoOnAnyway(rc,
                    st == status::Failed ? "NO ROOM TO KEEP THE OLD DATA.FIL"
                                         : "THE OLD DATA.FIL CANNOT BE KEPT",
                    "Restore Without Keeping It? (Y/N): ")
             ? Restore::Done
             : Restore::Declined;
}

// Pre: restore.Expand gave 0 and the result may replace DATA.FIL. The old DATA.FIL
// takes its keeping name first.
Restore PutInPlace(KeptFile& kept, PendingRestore& restore) {
  if (kept.Keep() != status::Ok || restore.Commit() != status::Ok) return Restore::Failed;
  return Restore::Done;
}

void Title(Reconfig& rc, int left, int right, std::string_view title) {
  NewScreen(rc);
  DrawBox(rc, 2, left, 4, right, attr::CyanFrame, attr::White);
  ShowText(rc, title, 3, 0, attr::White);
}

// --- The menu screen ------------------------------------------------------------------

void DrawMenuScreen(Reconfig& rc) {
  Title(rc, 29, 51, "BACKUP DATA FILES");
  DrawBox(rc, 7, 3, 17, 79, attr::CyanFrame, attr::White);
  FastPrint(rc, "A> - Convert & DeCompress 'Local' DATA.BAK File To Current DATA.FIL", 9, 7,
            attr::Yellow);
  FastPrint(rc, "B> - Create & Compress An 'INSURANCE BACKUP' File On Another Drive", 11, 7,
            attr::Yellow);
  FastPrint(rc, "C> - Retrieve & DeCompress An 'INSURANCE BACKUP' From Another Drive", 13, 7,
            attr::Yellow);
  StatusBar(rc);
  ShowText(rc, "Make Your Selection: (A/B/C): ", 15, 0, attr::White, 1);
}

// --- Flow A: DATA.FIL from the local DATA.BAK -----------------------------------------

void LocalRestoreTitle(Reconfig& rc) {
  Title(rc, 14, 67, " DECOMPRESS AND RENAME BACKUP FILE TO DATA FILE ");
}

// DATA.FIL from the local DATA.BAK, replaced in one rename and only by an expansion that
// its side file vouches for, or, where none belongs, that ends properly or that the
// user takes anyway.
Restore RestoreLocal(Reconfig& rc) {
  KeptFile kept;
  if (KeepDataFile(rc, kept) == Restore::Declined) return Restore::Declined;
  PendingRestore restore;
  ProgressFigure figure(rc, 22, attr::White);
  if (figure.Done(restore.Expand(Local(kBackupFile), Local(kDataFile), {},
                                 ReadCheckFile(Local(kCheckFile)), figure.callback())))
    return Restore::Failed;
  const BackupVerdict v = restore.check().verdict;
  if (v == BackupVerdict::Damaged) return Restore::Damaged;
  if (NeedsConsent(v) && !UseAnyway(rc, v)) return Restore::Declined;
  const Restore done = PutInPlace(kept, restore);
  return done == Restore::Done && NeedsConsent(v) ? Restore::Taken : done;
}

After LocalRestore(Reconfig& rc) {
  LocalRestoreTitle(rc);
  DrawBox(rc, 8, 3, 18, 77, attr::CyanFrame, attr::White);
  ShowCentredLines(rc,
                   {
                       "This routine will replace your current DATA.FIL work file with the",
                       "compressed records in the DATA.BAK backup file in your current Sub",
                       "Directory. This routine SHOULD NOT be run casually unless you have",
                       "other 'RECENT' backups of your current DATA.FIL file. This routine",
                       "replaces a 'DATA.FIL' work file with the default 'DATA.BAK' file. ",
                   },
                   10, attr::Yellow);
  ShowText(rc, "CONTINUE? (Y/N): ", 16, 0, attr::White, 1);
  StatusBar(rc);
  if (!GetYesNoOrLeave(rc, kYesNoEnter)) {
    ExitKeyLeaves(rc);
    return After::Leave;
  }

  LocalRestoreTitle(rc);
  DrawBox(rc, 7, 15, 18, 65, attr::CyanFrame, attr::White);
  if (!FileExists(Local(kBackupFile))) {
    BeepError(rc);
    ShowText(rc, " MISSING FILE - DATA.BAK ", 9, 0, attr::White);
    ShowText(rc, "UNABLE TO BACKUP DATA.FIL", 10, 0, attr::White);
  } else {
    ShowText(rc, "Copy & DeCompress DATA.BAK To DATA.FIL", 9, 0, attr::White, 1);
    ShowNow(rc);
    const std::optional<FlowLocks> locks = LockBackupFiles(rc);
    if (!locks) return After::Leave;
    switch (RestoreLocal(rc)) {
      case Restore::Done: ShowText(rc, "Successful Backup", 10, 0, attr::Yellow); break;
      case Restore::Taken: ShowText(rc, "RESTORED - BUT NOT VERIFIED", 10, 0, attr::Yellow); break;
      case Restore::Declined:
        ShowText(rc, "RESTORE CANCELLED - NOTHING REPLACED", 10, 0, attr::Yellow);
        break;
      case Restore::Damaged:
        BeepError(rc);
        ShowText(rc, "ERROR: BACKUP DAMAGED - NOTHING REPLACED", 10, 0, attr::BlinkingOnRed);
        break;
      case Restore::Failed:
        DeleteFile(kBackupTemp);
        BeepError(rc);
        ShowText(rc, "ERROR: UNABLE TO COMPLETE BACKUP", 10, 0, attr::BlinkingOnRed);
        break;
    }
  }
  ShowText(rc, "Press 'ENTER' To Continue...", 16, 0, attr::Yellow, 1);
  ReadFreshKey(rc);
  return After::Leave;
}

// --- Flow B: an insurance backup on drive d -------------------------------------------

// Flow B's second line: the new backup is made, and goes onto the drive now.
void CompressionComplete(Reconfig& rc, const std::string& drive) {
  BeepShort(rc);
  ShowText(rc, "COMPRESSION COMPLETE - MOVING & RENAMING 'TEMP' FILE TO '" + drive + ":DATA.BAK'",
           21, 0, attr::White, 1);
  ShowNow(rc);
}

// This folder has no room for the new backup: it is compressed straight onto the
// drive, beside the old one. The old one is never replaced in place then, since for a
// while there would be no backup anywhere.
std::optional<After> PutBackupStraightOnDrive(Reconfig& rc, char d,
                                              const std::filesystem::path& target,
                                              ProgressFigure& figure, BackupSums& sums) {
  const std::string drive(1, d);
  const int st = figure.Done(
      CompressChecked(Local(kDataFile), target, LikeDataFile(), &sums, figure.callback()));
  if (st == status::Ok) {
    CompressionComplete(rc, drive);
    return std::nullopt;
  }
  if (!DiskFull(st)) return CopyFailure(rc);
  return NotOnDrive(rc, drive, FileExists(target) ? OnDriveNow::OldBackup : OnDriveNow::Nothing,
                    status::Failed);
}

// The new backup onto drive d, which it reaches only once it is whole: compressed into
// a temporary here first, and copied from there. When the drive cannot take it beside
// the old backup, the old one may be replaced in place: the temporary covers the gap,
// and stays as DATA.NEW when the drive cannot take the new one at all. Nothing when the
// backup is on the drive (sums its checksums), else how the flow ends.
std::optional<After> PutBackupOnDrive(Reconfig& rc, char d, const std::filesystem::path& target,
                                      ProgressFigure& figure, BackupSums& sums) {
  const std::string drive(1, d);
  StagedBackup staged;
  int st = staged.Compress(Local(kDataFile), Local(kKeptBackup), LikeDataFile(), figure.callback());
  if (st != status::Ok && staged.localFailed())
    return PutBackupStraightOnDrive(rc, d, target, figure, sums);
  if (st != status::Ok) {
    figure.Clear();
    return CopyFailure(rc);
  }
  CompressionComplete(rc, drive);
  st = figure.Done(staged.CopyTo(target, LikeDataFile(), figure.callback()));
  if (DiskFull(st)) {
    // A write, not the drive's own figures, says there is no room; the figures can
    // only tell that even the old backup's place would not be enough.
    const std::filesystem::path check = *OnDrive(rc, d, kCheckFile);
    const bool old = FileExists(target);
    if (!old || RoomFor(target.parent_path(), staged.sums().backup.length, {target, check}) ==
                    Room::TooSmall)
      return NotOnDrive(rc, drive, old ? OnDriveNow::OldBackup : OnDriveNow::Nothing,
                        staged.Keep());
    if (!ReplaceInPlaceAsked(rc, drive)) return CopyFailure(rc);
    DeleteFile(check);
    DeleteFile(target);
    CompressionComplete(rc, drive);
    st = figure.Done(staged.CopyTo(target, LikeDataFile(), figure.callback()));
    if (st != status::Ok) return NotOnDrive(rc, drive, OnDriveNow::NoBackupAnyMore, staged.Keep());
  }
  if (st != status::Ok) return CopyFailure(rc);
  sums = staged.sums();
  return std::nullopt;
}

void InsuranceBackupScreen(Reconfig& rc) {
  Title(rc, 23, 57, "CREATE INSURANCE BACKUP FILE");
  DrawBox(rc, 7, 3, 19, 78, attr::CyanFrame, attr::White);
  FastPrint(rc, "[Esc=Quit]", 19, 7, attr::CyanFrame);
  ShowCentredLines(rc,
                   {
                       "This routine will make 'Insurance' copies of your 'DATA.FIL' file.   ",
                       "It will allow you to copy the file to a removable disk drive, or to  ",
                       "another Hard Drive's 'DEFAULT' Sub Directory. The Data File will be  ",
                       "'COMPRESSED' as it is copied to the new location. Before it can be   ",
                       "used again, it must be DeCompressed by using this 'BackUp' routine.  ",
                   },
                   9, attr::Yellow);
}

After InsuranceBackup(Reconfig& rc) {
  InsuranceBackupScreen(rc);
  const std::optional<char> d =
      AskOtherDrive(rc, "Enter 'TARGET' Drive To Receive Backup File: (A/B/C/D/E/F):", [&rc] {
        InsuranceBackupScreen(rc);
      });
  if (!d) return After::Leave;
  const std::string drive(1, *d);
  ShowText(rc, "READY TO COPY & COMPRESS 'DATA.FIL' TO DRIVE " + drive + ":", 15, 0, attr::Yellow);
  if (*d == 'A' || *d == 'B') {
    BeepShort(rc);
    ShowText(rc, "Insert 'Insurance Backup' Disk Into Drive " + drive + ":", 16, 0, attr::White);
  }
  ShowText(rc, "Ready To Make Backup Copy? (Y/N):", 17, 0, attr::White, 1);
  const bool copy = GetYesNoOrLeave(rc, "YN");
  if (ExitKeyLeaves(rc)) return After::Leave;
  if (!copy) return After::Menu;

  CursorState& cursor = rc.console().Cursor();
  cursor.row = 20;
  cursor.col = 1;
  cursor.visible = false;
  if (!DriveReady(rc, *d)) return After::Menu;

  ShowText(rc, "STANDBY - COMPRESSING 'DATA.FIL' To Save Disk Space:", 21, 0, attr::White, 1);
  ShowNow(rc);
  const std::optional<FlowLocks> locks = LockBackupFiles(rc);
  const std::optional<std::filesystem::path> target = OnDrive(rc, *d, kBackupFile);
  if (!locks || !target) return After::Menu;
  // What a backup killed half-way left on this drive goes now.
  RemoveStaleTemporaries(target->parent_path());
  ProgressFigure figure(rc, 22, attr::White);
  BackupSums sums;
  if (const std::optional<After> failed = PutBackupOnDrive(rc, *d, *target, figure, sums))
    return *failed;
  if (WriteCheckFile(*OnDrive(rc, *d, kCheckFile), sums) != status::Ok) return CopyFailure(rc);

  BlankInsuranceBox(rc);
  ShowText(rc, "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", 15, 0, attr::White);
  ShowText(rc, "Press Any Key To Continue...", 17, 0, attr::White, 1);
  BeepDone(rc);
  ReadFreshKey(rc);
  return After::Menu;
}

// --- Flow C: DATA.FIL from the insurance backup on drive d ----------------------------

void InsuranceRestoreScreen(Reconfig& rc) {
  Title(rc, 14, 66, "DECOMPRESS, COPY & USE INSURANCE BACKUP FILE");
  DrawBox(rc, 7, 3, 20, 78, attr::CyanFrame, attr::White);
  FastPrint(rc, "[Esc=Quit]", 20, 8, attr::CyanFrame);
  ShowCentredLines(rc,
                   {
                       "This routine will DECOMPRESS, Copy and ReName your 'DATA.BAK'  ",
                       "Insurance Backup File from another drive to your current file  ",
                       "directory. Please Note: IT WILL REPLACE YOUR CURRENT DATA FILE.",
                   },
                   9, attr::Yellow);
  BeepShort(rc);
}

// What the directory command shows for drive d, printed at the cursor with a pause
// after every screenful. Hidden files (names starting with a dot) are left out.
void ShowDirectory(Reconfig& rc, char d) {
  const std::string drive(1, d);
  rc.Answer = "DIR " + drive + ":*.*";  // the command this listing stands for
  Console& con = rc.console();
  con.TextAttr = attr::White;
  con.Clear(attr::White);
  int lines = 0;  // on the screen since the last pause
  auto say = [&](const std::string& text) {
    if (lines == kScreenRows - 2) {
      con.Print("Press any key to continue . . .\r\n");
      ReadKey(rc);
      lines = 0;
    }
    con.Print(text + "\r\n");
    ++lines;
  };
  const std::filesystem::path root = rc.machine.drives.Root(d).value_or(".");
  for (const std::string& line : DirectoryListing(d, root, rc.machine.clock)) say(line);
}

// DATA.FIL from the backup on drive d. The copy there is checked before anything is
// replaced: it must agree with its side file when one belongs to it, and otherwise end
// properly or be taken anyway. The local DATA.BAK (and its side file) are then that
// copy, and what it expands to must be exactly what the check found.
Restore RestoreFromDrive(Reconfig& rc, char d) {
  const std::optional<std::filesystem::path> source = OnDrive(rc, d, kBackupFile);
  BackupCheck onDrive;
  ProgressFigure figure(rc, 22, attr::White);
  if (!source || figure.Done(CheckBackup(*source, ReadCheckFile(*OnDrive(rc, d, kCheckFile)),
                                         &onDrive, figure.callback())) != status::Ok)
    return Restore::Failed;
  if (onDrive.verdict == BackupVerdict::Damaged) return Restore::Damaged;
  if (NeedsConsent(onDrive.verdict) && !UseAnyway(rc, onDrive.verdict)) return Restore::Declined;
  KeptFile kept;
  if (KeepDataFile(rc, kept) == Restore::Declined) return Restore::Declined;
  Sums copied;
  const std::filesystem::path backup = Local(kBackupFile), check = Local(kCheckFile);
  if (figure.Done(CopyChecked(*source, backup, &copied, figure.callback())) != status::Ok ||
      copied != onDrive.found.backup)
    return Restore::Failed;
  if (WriteCheckFile(check, onDrive.found) != status::Ok) return Restore::Failed;
  ShowText(rc, "STANDBY - DECOMPRESSING AND RENAMING 'DATA.BAK' TO 'DATA.FIL'", 21, 0, attr::White,
           1);
  ShowNow(rc);
  PendingRestore restore;
  if (figure.Done(restore.Expand(backup, Local(kDataFile), {}, onDrive.found, figure.callback())) !=
          status::Ok ||
      restore.check().found != onDrive.found || restore.check().end != onDrive.end)
    return Restore::Failed;
  if (PutInPlace(kept, restore) != Restore::Done) return Restore::Failed;
  if (DeleteFile(backup) != status::Ok) return Restore::Failed;
  DeleteFile(check);  // goes with its DATA.BAK
  return NeedsConsent(onDrive.verdict) ? Restore::Taken : Restore::Done;
}

After InsuranceRestore(Reconfig& rc) {
  for (;;) {
    InsuranceRestoreScreen(rc);
    const std::optional<char> d =
        AskOtherDrive(rc, "Enter 'SOURCE' Drive Of Insurance Backup File: (A/B/C/D/E/F):", [] {});
    if (!d) return After::Leave;
    const std::string drive(1, *d);
    ShowText(rc, "READY TO COPY AND DECOMPRESS 'DATA.BAK' FROM DRIVE " + drive + ":", 13, 0,
             attr::Yellow);
    if (*d == 'A' || *d == 'B') {
      BeepShort(rc);
      ShowText(rc, "Insert DATA.BAK 'Insurance Backup' Disk Into Drive " + drive + ":", 15, 0,
               attr::White);
    }
    ShowText(rc, "Ready To Copy " + drive + ":DATA.BAK File? (Y/N): ", 17, 0, attr::White, 1);
    const bool copy = GetYesNoOrLeave(rc, "YN");
    if (ExitKeyLeaves(rc)) return After::Leave;
    if (!copy) return After::Menu;
    if (!DriveReady(rc, *d)) return After::Menu;

    ShowDirectory(rc, *d);
    const bool there =
        ConfirmYesNoBoxOrLeave(rc, "IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N): ", 15);
    if (ExitKeyLeaves(rc)) return After::Leave;
    if (!there) {
      AskYesNoBox(rc, "INSTALL CORRECT DISK - Press 'ENTER' When Ready: ", 15);
      continue;
    }

    ShowText(rc, "STANDBY - COPYING 'DATA.BAK' FROM DRIVE " + drive + ":", 21, 0, attr::White, 1);
    ShowNow(rc);
    const std::optional<FlowLocks> locks = LockBackupFiles(rc);
    if (!locks) return After::Menu;
    const Restore done = RestoreFromDrive(rc, *d);
    switch (done) {
      case Restore::Done:
      case Restore::Taken: break;
      case Restore::Declined: return After::Menu;
      case Restore::Damaged: return CopyFailure(rc, " DAMAGED BACKUP - NOTHING REPLACED: ");
      case Restore::Failed: return CopyFailure(rc);
    }

    DrawBox(rc, 16, 19, 19, 62, attr::CyanFrame, attr::White);
    // Only a backup that was checked is said to have no errors.
    ShowText(rc,
             done == Restore::Done ? "BACKUP COMPLETE -- NO ERRORS DETECTED"
                                   : "BACKUP RESTORED -- BUT NOT VERIFIED",
             17, 0, attr::White);
    ShowText(rc, "Press Any Key To Continue...", 18, 0, attr::White, 1);
    BeepDone(rc);
    ReadFreshKey(rc);
    return After::Menu;
  }
}

// --- CompressMode ---------------------------------------------------------------------

// The report box of a backup that could not be made, with its title.
void BackupFileErrorBox(Reconfig& rc) {
  rc.console().Clear(attr::Grey);
  BeepError(rc);
  DrawBox(rc, 5, 10, 22, 71, attr::CyanFrame, attr::White);
  ShowText(rc, "BACKUP FILE ERROR", 7, 0, attr::White);
}

// status: what the file layer said; its reason stands under the probable cause.
// noneLeft: the old backup was given up for the new one, which could not be made.
void CompressFailure(Reconfig& rc, int status, bool noneLeft) {
  BackupFileErrorBox(rc);
  ShowText(rc, "Problem Creating 'Backup' File", 9, 0, attr::Yellow);
  ShowText(rc, "\"" + std::string(kBackupFile) + "\"", 11, 0, attr::White);
  ShowText(rc, "Probable Cause - Not Enough Disk Space", 13, 0, attr::Yellow);
  ShowText(rc, "Reported Cause - " + ReasonForBox(FailureReason(status), kBoxReasonWidth), 14, 0,
           attr::White);
  ShowText(rc, "Use The 'BACKUP' Routine In The ReConfigure Program", 15, 0, attr::White);
  ShowText(rc, "To Make 'Insurance Backups' To Disks In Another Drive.  ", 16, 0, attr::White);
  if (noneLeft)
    ShowText(rc, "The Old 'Backup' Was Replaced - There Is Now No Backup", 17, 0, attr::Yellow);
  FlushKeyboard(rc);  // keys typed while it worked answer nothing
  PressAnyKeyBox(rc, 19);
}

// The disk could not hold the new backup beside the old one: say so in the style of the
// failure report, and ask whether the old one may go first.
bool CompressInPlaceAsked(Reconfig& rc) {
  BackupFileErrorBox(rc);
  ShowText(rc, "Not Enough Disk Space For A New 'Backup' File", 9, 0, attr::Yellow);
  ShowText(rc, "Beside The Old \"" + std::string(kBackupFile) + "\"", 11, 0, attr::White);
  ShowText(rc, "Replace The Old Backup In Place? (Y/N): ", 15, 0, attr::White, 1);
  FlushKeyboard(rc);                    // keys typed while the backup was made answer nothing
  const bool yes = GetYesNo(rc, "YN");  // only Y, N and Esc answer
  rc.console().Clear(attr::Grey);
  ShowNow(rc);
  return yes;
}

long long SizeOf(const std::filesystem::path& name) {
  FoundFile f;
  return FindFirst(name, find_attr::Normal, f) == status::Ok ? static_cast<long long>(FoundSize(f))
                                                             : 0;
}

}  // namespace

std::string SignedNumber(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

void BackupMenu(Reconfig& rc) {
  for (;;) {
    DrawMenuScreen(rc);
    GetChoice(rc, "ABC");
    if (ExitKeyLeaves(rc)) return;
    const After next = rc.Answer == "B"   ? InsuranceBackup(rc)
                       : rc.Answer == "C" ? InsuranceRestore(rc)
                                          : LocalRestore(rc);
    if (next == After::Leave) return;
  }
}

void CompressMode(Reconfig& rc) {
  rc.console().Cursor().visible = false;
  ShowNow(rc);
  const std::optional<FlowLocks> locks = LockBackupFiles(rc);
  if (!locks) return;
  // The new DATA.BAK is written beside the old one, which it replaces only once it has
  // been read back whole: a full disk leaves the old backup as it was.
  // A full disk is known from the write itself: some file systems report no free room.
  BackupSums sums;
  const std::filesystem::path data = Local(kDataFile), backup = Local(kBackupFile),
                              check = Local(kCheckFile);
  ProgressFigure figure(rc, 21, attr::Grey);
  int st = figure.Done(CompressChecked(data, backup, LikeDataFile(), &sums, figure.callback()));
  bool replaced = false;
  if (DiskFull(st) && FileExists(backup) && CompressInPlaceAsked(rc)) {
    DeleteFile(check);
    DeleteFile(backup);
    replaced = true;
    st = figure.Done(CompressChecked(data, backup, LikeDataFile(), &sums, figure.callback()));
  }
  if (st == status::Ok) st = WriteCheckFile(check, sums);
  if (st != status::Ok) {
    CompressFailure(rc, st, replaced && !FileExists(backup));
    return;
  }
  const long long dataSize = SizeOf(data), backupSize = SizeOf(backup);
  BeepDone(rc);
  ShowText(rc, std::string(70, ' '), 20, 0, attr::BlackOnGrey);
  ShowText(rc, "BackUp File 'DATA.BAK' Has Been Created", 20, 0, attr::BlackOnGrey);
  rc.Answer = "DATA.FIL =" + SignedNumber(dataSize) + "     DATA.BAK =" + SignedNumber(backupSize) +
              "     SAVINGS =" + SignedNumber(dataSize - backupSize) + " Bytes";
  const int width = static_cast<int>(rc.Answer.size());
  ShowText(rc, rc.Answer, 21, width <= 78 ? 0 : 1, attr::BlackOnGrey);
  ShowText(rc, "Press Any Key To Exit Program: ", 16, 0, attr::BlackOnGrey, 1);
  ReadFreshKey(rc);
  for (int row = 18; row <= 24; ++row) FastPrint(rc, std::string(80, ' '), row, 1, attr::Grey);
  CursorState& cursor = rc.console().Cursor();
  cursor.row = 19;
  cursor.col = 1;
  cursor.visible = true;
}

}  // namespace karv
