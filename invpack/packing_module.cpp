// The packing-list module: the cycle of file name, open and menu; the file-name screen;
// the menu with clear, delete, load, quit and the save; the sort.
#include <string>
#include <vector>

#include "common/files/fileops.h"
#include "common/files/whole_file.h"
#include "common/records/numbers.h"
#include "common/ui/held_files.h"
#include "common/ui/history_notice.h"
#include "invpack/packing.h"
#include "invpack/packing_names.h"
#include "invpack/routines.h"
#include "invpack/sort_records.h"
#include "platform/terminal/cp437.h"
#include "platform/text/dos_lines.h"
#include "platform/text/failure_reason.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr char kBar = char(179);
constexpr int kLoadingPauseTicks = 18;  // about a second
constexpr uint8_t kGreenFrame = 47;

constexpr const char* kBuiltInHeadings[6] = {
    "YOUR COMPANY'S NAME & ADDRESS GOES HERE",
    "To Insert Your Own Data In",
    "These Six Lines Of Text,",
    "Run The 'RECONFIGURE' Menu Selection",
    "On The 'ZMR' Main Menu. Then, When The",
    "Next Menu Appears, Select 'Page Header'.",
};

// A failure: the error sound and the message in a question box.
void ShowFailure(Zmr2& z, const std::string& text, int row) {
  BeepError(z);
  zmr2::AskYesNo(z, text, row);
}

std::string Reason(int status) {
  return ReasonForBox(FailureReason(status), kBoxReasonWidth);
}

// --- The file-name screen ---------------------------------------------------------------

void DrawFileNameScreen(Zmr2& z) {
  zmr2::ClearScreenBlue(z);
  DrawBox(z, 4, 20, 6, 60, attr::CyanFrame, attr::White);
  ShowText(z, "KARV PLUS - PACKING LIST ", 5, 0, attr::White);
  BeepShort(z);
  DrawBox(z, 8, 9, 22, 71, attr::CyanFrame, attr::White);
  ShowText(z, "Enter FILE NAME Of Packing List To Be Created Or Edited:", 10, 0, attr::White);
  ShowText(z, "(Press 'Enter' For Default Name Of 'PACKLIST.PKL')", 14, 0, attr::Grey);
  ShowText(z, "Press F5 Key For Pop-Up Packing List File Directory", 16, 0, attr::Yellow);
}

std::vector<std::string> DirectoryNames() {
  int st = 0;
  std::vector<std::string> names;
  for (const FoundFile& f : ListDirectory(".", st)) names.push_back(f.name);
  return names;
}

// The list the file-name screen chose: its name after the name rules, as the screen and
// the menu show it, and the file on disk it stands for.
struct ChosenList {
  std::string shown;
  std::string onDisk;
};

// The file of a typed name: a list on disk of that name whatever its case, else a new
// one of the name itself; empty (after the message) when the name cannot be used.
std::string TypedList(Zmr2& z, const std::string& fileName) {
  const std::string found = FindOnDisk(fileName, DirectoryNames());
  const std::string refusal = NameRefusal(fileName, !found.empty());
  if (refusal.empty()) return found.empty() ? fileName : found;
  ShowFailure(z, refusal, 18);
  return "";
}

// The list to open; false when the screen was left with Esc or F10. A name that cannot
// be used is refused and asked for again. A list picked with F5 is that very file,
// whatever its name.
bool FileNameScreen(Zmr2& z, ChosenList& chosen) {
  for (;;) {
    DrawFileNameScreen(z);
    std::string text;
    zmr2::EditField(z, text, 8, 12, 35, zmr2::fieldclass::All, attr::White);
    if (z.LastKey == zmr2::fieldexit::Esc || z.LastKey == lastkey::F10) return false;
    PickedFile picked;
    if (z.LastKey == lastkey::F5) {
      picked = PickFile(z, kPackingPattern);
      text = picked.name;
    }
    chosen.shown = PackingFileName(text);
    z.console().Write(12, 35, chosen.shown, attr::White);
    chosen.onDisk = picked.onDisk.empty() ? TypedList(z, chosen.shown) : picked.onDisk;
    if (!chosen.onDisk.empty()) return true;
  }
}

// Opens the list, or creates it; false (after the message) when that fails.
bool OpenList(Zmr2& z, PackingModule& m, const ChosenList& chosen) {
  DrawBox(z, 18, 17, 20, 63, attr::RedFrame, attr::White);
  ShowText(z, "LOADING Or CREATING PACKING LIST FILE: ", 19, 0, attr::Blinking, 1);
  zmr2::PauseForKey(z, kLoadingPauseTicks);
  zmr2::EndPrintJob(z);  // closes the print channel
  m.File = HeldFile();
  TakeOrWait(z, m.File, chosen.onDisk, kInventoryProgram);
  const int st = OpenPackingFile(chosen.onDisk, m.List);
  if (st != status::Ok) {
    m.List = PackingList();
    ShowFailure(z, "CANNOT OPEN " + term::FileNameToCp437(chosen.onDisk) + " - " + Reason(st) + ":",
                19);
    return false;
  }
  m.FileName = chosen.onDisk;
  m.ShownName = chosen.shown;
  return true;
}

void ReadSettingsAndInventory(Zmr2& z, PackingModule& m) {
  const std::filesystem::path file = OnDiskName(kSettingsFile);
  const std::optional<std::string> settings = FileExists(file) ? ReadWholeFile(file) : std::nullopt;
  ReadPackingSettings(m, settings ? &*settings : nullptr);
  z.Inventory = InventoryTable();
  m.InventoryAvailable = LoadInventoryNormalised(z.Inventory);
}

// --- The menu ---------------------------------------------------------------------------

void DrawMenu(Zmr2& z, const PackingModule& m) {
  zmr2::ClearScreenBlue(z);
  DrawBox(z, 2, 24, 4, 57, attr::CyanFrame, attr::White);
  ShowText(z, "KARV PLUS - PACKING LISTS", 3, 0, attr::White);
  DrawBox(z, 6, 6, 22, 74, attr::CyanFrame, attr::White);
  static constexpr const char* kItems[] = {
      "CLEAR  - Erase ALL Entries In This List     ",
      "DELETE - Eliminate This Packing List File   ",
      "EDIT   - View, Add Or Change List Entries   ",
      "LOAD   - Load A Different Packing List File ",
      "PRINT  - Print A Copy Of This Packing List  ",
      "SORT   - Sorted By Description Field Entries",
  };
  int row = 8;
  for (const char* item : kItems) {
    ShowText(z, item, row, 0, attr::Yellow);
    row += 2;
  }
  z.console().Write(
      25, 1, std::string(" ESC = QUIT ") + kBar + std::string(54, ' ') + kBar + " F10 = QUIT ",
      attr::BlackOnGrey);
  ShowText(z, "WorkList = " + m.ShownName, 25, 0, attr::BlackOnGrey);
  ShowText(z, "Enter The 1st 'LETTER' Of Your Selection: (C/D/E/L/P/S):", 20, 0, attr::White, 1);
}

// The save of L and Q; false (after the message) when the file could not be written,
// with the old file and the list in memory both kept.
bool Save(Zmr2& z, PackingModule& m) {
  DrawBox(z, 21, 23, 23, 57, attr::RedFrame, attr::White);
  ShowText(z, "SAVING PACKING LIST DATA: ", 22, 0, attr::Blinking, 1);
  zmr2::EndPrintJob(z);  // closes the print channel
  if (!m.File.writable()) {
    // Another copy holds the list: the user chose at the opening to go on without saving.
    ShowFailure(z, FileProblemText(term::FileNameToCp437(m.FileName), m.File.problem), 22);
    return true;
  }
  const int st = SavePackingList(m.List, m.FileName, &z.History);
  z.console().Cursor().visible = false;
  if (st == status::Ok) {
    TellHistoryProblem(z, 22);
    return true;
  }
  ShowFailure(z, SaveFailureText(term::FileNameToCp437(m.FileName), st), 22);
  return false;
}

void ClearList(Zmr2& z, PackingModule& m) {
  BeepShort(z);
  if (!zmr2::ConfirmYesNo(z, " ERASE ALL EXISTING ENTRIES IN THIS PACKING LIST? (Y/N):", 13))
    return;
  m.List = PackingList();
  m.CustomerName.clear();
  z.console().Cursor().visible = false;
  BeepDone(z);
}

// True when the file is gone and a new list is to be chosen.
bool DeleteList(Zmr2& z, PackingModule& m) {
  BeepShort(z);
  if (!zmr2::ConfirmYesNo(z, " DELETE THIS PACKING LIST FILE? (Y/N): ", 14)) return false;
  z.console().Cursor().visible = false;
  zmr2::EndPrintJob(z);  // closes the print channel
  if (!m.File.writable()) {
    ShowFailure(z, FileProblemText(term::FileNameToCp437(m.FileName), m.File.problem), 14);
    return false;
  }
  const int st = DeleteKeepingVersion(m.FileName, &z.History);
  if (st != status::Ok && st != status::NotFound) {
    ShowFailure(z, term::FileNameToCp437(m.FileName) + " NOT DELETED - " + Reason(st) + ":", 14);
    return false;
  }
  BeepDone(z);
  return true;
}

// True when another list is to be chosen.
bool LoadAnother(Zmr2& z, PackingModule& m) {
  BeepShort(z);
  if (zmr2::ConfirmYesNo(z, " LOAD NEW FILE - SAVE ANY CHANGES IN THE CURRENT FILE? (Y/N):", 17) &&
      !Save(z, m))
    return false;
  z.console().Cursor().visible = false;
  return true;
}

// True when the module ends.
bool Quit(Zmr2& z, PackingModule& m) {
  BeepShort(z);
  if (zmr2::ConfirmYesNo(z, " QUIT - SAVE ANY CHANGES IN THIS PACKING LIST FILE? (Y/N):", 17) &&
      !Save(z, m))
    return false;
  zmr2::ShowStandby(z, 23, 17, 63, 26, "LOADING MAIN PROGRAM");
  return true;
}

enum class MenuEnd { AnotherList, Quit };

MenuEnd Menu(Zmr2& z, PackingModule& m) {
  for (;;) {
    DrawMenu(z, m);
    switch (zmr2::MenuSelection(z, "CDELPQS")) {
      case 'C': ClearList(z, m); break;
      case 'D':
        if (DeleteList(z, m)) return MenuEnd::AnotherList;
        break;
      case 'E': PackingEditor(z, m); break;
      case 'L':
        if (LoadAnother(z, m)) return MenuEnd::AnotherList;
        break;
      case 'P': PackingPrintDialogue(z, m); break;
      case 'Q':
        if (Quit(z, m)) return MenuEnd::Quit;
        break;
      case 'S': SortPackingList(z, m); break;
      default: break;
    }
  }
}

}  // namespace

void ReadPackingSettings(PackingModule& m, const std::string* settingsFile) {
  if (!settingsFile) {
    m.DefaultCopies = "1";
    for (int i = 0; i < 6; ++i) m.HeadingLines[i] = kBuiltInHeadings[i];
  } else {
    const std::vector<std::string_view> lines = DosTextLines(*settingsFile);
    auto line = [&](size_t n) { return std::string(n <= lines.size() ? lines[n - 1] : ""); };
    m.DefaultCopies = line(LineOfEntry(kInvoiceCopiesEntry));
    for (int i = 0; i < kPageTextLines; ++i)
      m.HeadingLines[i] = line(LineOfEntry(HeadingLineEntry(i + 1)));
  }
  m.Copies = m.DefaultCopies;
}

void PackingListModule(Zmr2& z) {
  PackingModule m;
  for (;;) {
    m.List = PackingList();
    ChosenList chosen;
    if (!FileNameScreen(z, chosen)) return;
    if (!OpenList(z, m, chosen)) continue;
    if (m.First) {
      ReadSettingsAndInventory(z, m);
      m.First = false;
    }
    if (Menu(z, m) == MenuEnd::Quit) return;
  }
}

void SortPackingList(Zmr2& z, PackingModule& m) {
  BeepShort(z);
  DrawBox(z, 12, 5, 23, 76, kGreenFrame, attr::White);
  ShowText(z, " CAUTION: If There Are Any 'Multiple Line Descriptions' For ", 14, 0, attr::Yellow);
  ShowText(z, " Single Chargable Items, The Descriptions Will Be Scrambled.", 15, 0, attr::Yellow);
  ShowText(z, " Continue? (Y/N): ", 17, 0, attr::White, 1);
  if (!zmr2::WaitForYesNo(z)) return;
  ShowText(z, " SORTING PACKING LIST ", 20, 0, attr::Blinking);
  // Empty lines go behind the described ones whatever bytes those begin with; the
  // described lines sort by the first 32 characters of their descriptions.
  uint8_t* lines = m.List.Bytes();
  const int described = MoveBlankRecordsLast(lines, kPackingRecordSize, 5,
                                             4 + kPackingDescriptionWidth, kPackingLines);
  SortRecords(lines, kPackingRecordSize, 5, 36, described);
  BeepDone(z);
  zmr2::AskYesNo(z, " FILE HAS BEEN SORTED: ", 20);
}

}  // namespace karv
