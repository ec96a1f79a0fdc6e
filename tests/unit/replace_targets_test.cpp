// Every replacing write of the suite against every kind of thing that may stand at its
// name: the file is replaced whole, a link is followed and stays a link, the mode stays,
// and a directory, FIFO or device is refused (or, for the shell tool, written through)
// without ever waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/file_lock.h"
#include "common/files/fileops.h"
#include "common/files/lzw.h"
#include "common/files/whole_file.h"
#include "common/pdf/pdf_file.h"
#include "common/records/inventory_file.h"
#include "common/records/packing_file.h"
#include "platform/fake/fake_machine.h"
#include "platform/files/folder_entry.h"
#include "platform/real/print_destinations.h"
#include "platform/status.h"
#include "reconfig/store.h"
#include "tests/support/faults.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kOld = "the old bytes";
const std::string kData = "customer records, invoice records\r\n";
const std::string kOwn = "export PATH=$HOME/bin:$PATH\n";  // a file of the user's, outside

// One row of the grid. The refused status applies to FIFOs, devices and files without write
// permission; directories are only required to give some nonzero status.
struct Writer {
  const char* name;
  bool writesThrough;  // devices and FIFOs are written into (karvlzw)
  int refused;         // the status of a refusal (CopyFile has only -1 after the opening)
  std::function<int(const fs::path&)> write;
  std::function<std::string()> expected;  // what the target holds afterwards
};

// Called both by the write and by the expected image, so the two sides are built from equal
// tables.
InventoryTable OneArticle() {
  InventoryTable t;
  t.SetDescription(1, "WIDGET");
  return t;
}

PackingList OneLine() {
  PackingList l;
  PackingLine line;
  line.Description = "BOLTS";
  l.Set(1, line);
  return l;
}

// The writer below hands SaveSettings a table with nothing but PutDefaults applied, yet the saved
// text must carry COUNTY TAX in entry 60, so it is set here by hand.
std::string SettingsBytes() {
  SettingsTable t;
  PutDefaults(t);
  t[60] = "COUNTY TAX";
  return WriteSettingsText(t);
}

// Without this option CompressChecked refuses a FIFO or device with status 5, as the plain
// CompressChecked row expects.
ReplaceOptions Through() {
  ReplaceOptions o;
  o.nonRegular = NonRegular::WriteThrough;
  return o;
}

// The copying and compressing rows read SRC.FIL and the expanding row reads SRC.BAK, so both must
// be written before a row runs.
const Writer kWriters[] = {
    {"ReplaceFileBytes", false, 5, [](const fs::path& p) { return ReplaceFileBytes(p, "NEW"); },
     [] { return std::string("NEW"); }},
    {"SaveInventory", false, 5, [](const fs::path& p) { return SaveInventory(OneArticle(), p); },
     [] { return InventoryImage(OneArticle()); }},
    {"SavePackingList", false, 5, [](const fs::path& p) { return SavePackingList(OneLine(), p); },
     [] { return PackingImage(OneLine()); }},
    {"SaveSettings", false, 5,
     [](const fs::path& p) {
       // The program saves under its own name: the case's target is ZMR.CNF.
       if (p != kSettingsFile) return -100;
       // SaveSettings changes the settings it is given (blank tax names are filled in), so each
       // call starts from its own Reconfig.
       FakeMachine fm;
       Reconfig rc(fm.machine);
       PutDefaults(rc.Settings);
       return SaveSettings(rc).status;
     },
     [] { return SettingsBytes(); }},
    {"CopyFile", false, -1, [](const fs::path& p) { return CopyFile("SRC.FIL", p); },
     [] { return kData; }},
    {"CopyChecked", false, 5, [](const fs::path& p) { return CopyChecked("SRC.FIL", p); },
     [] { return kData; }},
    {"CompressChecked", false, 5,
     [](const fs::path& p) { return CompressChecked("SRC.FIL", p, {}, nullptr); },
     [] { return CompressBytes(kData); }},
    {"ExpandChecked", false, 5,
     [](const fs::path& p) { return ExpandChecked("SRC.BAK", p, {}, std::nullopt); },
     [] { return kData; }},
    {"karvlzw compress", true, 5,
     [](const fs::path& p) { return CompressChecked("SRC.FIL", p, Through(), nullptr); },
     [] { return CompressBytes(kData); }},
};

// Two kinds depend on who runs the test: Regular0444 is writable for root only, and Device can be
// made only with the right to create device nodes.
enum class Kind {
  Regular0600,
  Regular0444,
  Symlink,
  DanglingLink,
  HardLink,
  Fifo,
  Directory,
  Device
};

struct Target {
  const char* name;
  Kind kind;
};
const Target kTargets[] = {
    {"regular 0600", Kind::Regular0600}, {"regular 0444", Kind::Regular0444},
    {"symlink", Kind::Symlink},          {"link to nowhere", Kind::DanglingLink},
    {"hard link", Kind::HardLink},       {"FIFO", Kind::Fifo},
    {"directory", Kind::Directory},      {"device", Kind::Device},
};

// Lays out the target under name; false when this machine cannot make it.
bool Make(Kind kind, const fs::path& name) {
  // Holds the files the links lead to, apart from the links, so that leftovers can be looked for
  // in both folders.
  fs::create_directory("real");
  switch (kind) {
    case Kind::Regular0600:
    case Kind::Regular0444:
    case Kind::HardLink:
      WriteFileBytes(name, kOld);
      // The mode is set after the bytes are written, because an ordinary user could not open a
      // 0444 file for writing. Setting it explicitly also makes it independent of the umask.
      fs::permissions(name, kind == Kind::Regular0444 ? fs::perms(0444) : fs::perms(0600));
      if (kind == Kind::HardLink) fs::create_hard_link(name, "OTHER.LNK");
      return true;
    case Kind::Symlink:
      WriteFileBytes("real" / name, kOld);
      fs::permissions("real" / name, fs::perms(0640));
      // The link text is relative, such as real/TARGET.DAT, and is resolved from the folder the
      // link stands in.
      fs::create_symlink("real" / name, name);
      return true;
    // The folder exists but the file in it does not, so a write that follows the link has to
    // create it.
    case Kind::DanglingLink: fs::create_symlink("real" / name, name); return true;
    case Kind::Fifo: return ::mkfifo(name.c_str(), 0600) == 0;
    case Kind::Directory: return fs::create_directory(name);
    case Kind::Device: return ::mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  }
  return false;
}

// Looks at one folder without descending, so link cases need a second call for "real".
bool NoTemporaryIn(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (IsTemporaryName(e.path().filename().string())) return false;
  return true;
}

TEST(ReplaceTargets, EveryWriterAgainstEveryTarget) {
  // Root passes over the permission bits, so the 0444 case must succeed for root and be refused
  // for others.
  const bool root = ::geteuid() == 0;
  for (const Writer& w : kWriters) {
    for (const Target& t : kTargets) {
      test::TempDir dir;
      WriteFileBytes("SRC.FIL", kData);
      WriteFileBytes("SRC.BAK", CompressBytes(kData));
      // SaveSettings takes no path, so its target must be laid out under the settings file's own
      // name.
      const fs::path name = std::string(w.name) == "SaveSettings" ? kSettingsFile : "TARGET.DAT";
      if (!Make(t.kind, name)) {
        // Only a device may be skipped; failing to make another kind stops the test, so no other
        // case drops out unnoticed.
        ASSERT_EQ(t.kind, Kind::Device) << "cannot make " << t.name;
        continue;  // no right to make device nodes here
      }
      const std::string where = std::string(w.name) + " over " + t.name;
      // Started after the set-up, so the limit measures the write alone.
      const auto start = std::chrono::steady_clock::now();
      const int st = w.write(name);
      // A FIFO without a reader is never waited for.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << where;
      // lstat describes the link itself; stat would follow it and hide a link that had become a
      // plain file.
      struct stat after {};
      ASSERT_EQ(::lstat(name.c_str(), &after), 0) << where;
      switch (t.kind) {
        case Kind::Regular0600:
        case Kind::Regular0444: {
          // A rename needs write permission on the folder, not on the file, so keeping a read-only
          // file is a rule of the writers that a bare rename would not enforce. For an ordinary
          // user ReplaceFileBytes gives 5, CopyFile gives -1, and the old bytes stay.
          const bool mayWrite = t.kind == Kind::Regular0600 || root;
          EXPECT_EQ(st, mayWrite ? 0 : w.refused) << where;
          EXPECT_EQ(ReadFileBytes(name), mayWrite ? w.expected() : kOld) << where;
          // The mask drops the file type bits and keeps the permissions. A 0444 file stays 0444
          // even when root has replaced it.
          EXPECT_EQ(after.st_mode & 07777, t.kind == Kind::Regular0600 ? 0600u : 0444u) << where;
          break;
        }
        case Kind::Symlink:
        case Kind::DanglingLink:
          EXPECT_EQ(st, 0) << where;
          EXPECT_TRUE(S_ISLNK(after.st_mode)) << where << ": the link was replaced";
          EXPECT_EQ(ReadFileBytes("real" / name), w.expected()) << where;
          // A link to nowhere has no earlier mode to keep, so only the link to an existing file is
          // checked.
          if (t.kind == Kind::Symlink) {
            EXPECT_EQ(fs::status("real" / name).permissions(), fs::perms(0640)) << where;
          }
          EXPECT_TRUE(NoTemporaryIn("real")) << where;
          break;
        case Kind::HardLink:
          // The atomic replace gives the name a new file; the other name keeps the old.
          EXPECT_EQ(st, 0) << where;
          EXPECT_EQ(ReadFileBytes(name), w.expected()) << where;
          // Both names began as one inode, so a write in place would show the new bytes here too.
          EXPECT_EQ(ReadFileBytes("OTHER.LNK"), kOld) << where;
          break;
        case Kind::Fifo:
          // POSIX lets a blocking open for writing wait until a reader comes, while a non-blocking
          // one fails at once.
          EXPECT_EQ(st, w.writesThrough ? 21 : w.refused) << where << " (21: no reader)";
          EXPECT_TRUE(S_ISFIFO(after.st_mode)) << where;
          break;
        case Kind::Directory:
          EXPECT_NE(st, 0) << where;
          EXPECT_TRUE(S_ISDIR(after.st_mode)) << where;
          break;
        case Kind::Device:
          // What was written to a device is not read back; the status and the surviving node are
          // the whole check.
          EXPECT_EQ(st, w.writesThrough ? 0 : w.refused) << where;
          EXPECT_TRUE(S_ISCHR(after.st_mode)) << where << ": the device node was replaced";
          break;
      }
      EXPECT_TRUE(NoTemporaryIn(".")) << where;
    }
  }
}

// --- Links out of the business folder ----------------------------------------------

enum class LinkCase {
  FileOutside,       // NAME -> ../outside/NAME
  FolderOutside,     // DATA -> ../outside, the file is DATA/NAME
  Inside,            // NAME -> inner/NAME
  LeavesAndReturns,  // NAME -> ../outside/hop -> shop/inner/NAME
  FolderViaLink,     // the folder entered as shoplink -> shop; NAME -> shoplink/inner/NAME
  SwappedFile,       // NAME a file, turned into a link out between the look and the write
  SwappedFolder,     // DATA a folder, turned into a link out between the look and the write
};

struct LinkLayout {
  const char* name;
  LinkCase kind;
  bool outside;  // the name leads out of the folder (refused unless the folder is listed)
};
const LinkLayout kLinkLayouts[] = {
    {"a link to a file outside", LinkCase::FileOutside, true},
    {"a link to a folder outside", LinkCase::FolderOutside, true},
    {"a link inside the folder", LinkCase::Inside, false},
    {"a chain that leaves and comes back", LinkCase::LeavesAndReturns, true},
    {"the folder reached through a link", LinkCase::FolderViaLink, false},
    {"a file swapped for a link out", LinkCase::SwappedFile, false},
    {"a folder swapped for a link out", LinkCase::SwappedFolder, false},
};

// A scratch directory holding the business folder shop/, a folder outside/ with the
// user's own files, shoplink -> shop, and the user's settings; the current directory
// is the business folder.
class LinkScene {
 public:
  LinkScene(const LinkLayout& layout, const std::string& file, bool listOutside)
      : root_(dir_.path()),
        env_({{"XDG_CONFIG_HOME", (dir_.path() / "config").string()}}),
        layout_(layout),
        file_(file) {
    fs::create_directories(root_ / "config/karv");
    if (listOutside)
      WriteFileBytes(root_ / "config/karv/karv.conf",
                     "link_folders = /nowhere:" + (root_ / "outside").string() + "\n");
    fs::create_directories(root_ / "shop/inner");
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink(root_ / "shop", root_ / "shoplink");
    WriteFileBytes(root_ / "outside" / file, kOwn);
    WriteFileBytes(root_ / "shop/inner" / file, kOld);
    WriteFileBytes(root_ / "shop/SRC.FIL", kData);
    WriteFileBytes(root_ / "shop/SRC.BAK", CompressBytes(kData));
    fs::current_path(root_ / "shop");
    switch (layout.kind) {
      case LinkCase::FileOutside: fs::create_symlink("../outside/" + file, file); break;
      case LinkCase::FolderOutside: fs::create_directory_symlink("../outside", "DATA"); break;
      case LinkCase::Inside: fs::create_symlink("inner/" + file, file); break;
      case LinkCase::LeavesAndReturns:
        fs::create_symlink(root_ / "shop/inner" / file, root_ / "outside/hop");
        fs::create_symlink(root_ / "outside/hop", file);
        break;
      case LinkCase::FolderViaLink:
        fs::current_path(root_ / "shoplink");
        fs::create_symlink(root_ / "shoplink/inner" / file, file);
        break;
      case LinkCase::SwappedFile: WriteFileBytes(file, kOld); break;
      case LinkCase::SwappedFolder:
        fs::create_directory("DATA");
        WriteFileBytes("DATA/" + file, kOld);
        break;
    }
  }

  // The name the program uses.
  fs::path Name() const {
    const bool inData =
        layout_.kind == LinkCase::FolderOutside || layout_.kind == LinkCase::SwappedFolder;
    return inData ? fs::path("DATA") / file_ : fs::path(file_);
  }
  // Where the bytes land when the name is followed.
  fs::path Followed() const {
    switch (layout_.kind) {
      case LinkCase::FileOutside:
      case LinkCase::FolderOutside: return root_ / "outside" / file_;
      case LinkCase::Inside:
      case LinkCase::LeavesAndReturns:
      case LinkCase::FolderViaLink: return root_ / "shop/inner" / file_;
      case LinkCase::SwappedFile: return root_ / "shop" / file_;
      case LinkCase::SwappedFolder: return root_ / "shop/DATA.OLD" / file_;
    }
    return {};
  }
  fs::path Outside() const { return root_ / "outside" / file_; }
  fs::path Inner() const { return root_ / "shop/inner" / file_; }
  // The fault hook that swaps the name for a link out at the first opening about the
  // file (the look is done by then); nothing for the other layouts.
  sys::FaultHook Swapper() {
    if (layout_.kind != LinkCase::SwappedFile && layout_.kind != LinkCase::SwappedFolder) return {};
    return [this](const sys::CallInfo& c) {
      if (swapped_ || c.call != sys::Call::Open || !test::IsAbout(c, file_)) return 0;
      swapped_ = true;
      const fs::path shop = root_ / "shop";
      if (layout_.kind == LinkCase::SwappedFile) {
        fs::remove(shop / file_);
        fs::create_symlink(root_ / "outside" / file_, shop / file_);
      } else {
        fs::rename(shop / "DATA", shop / "DATA.OLD");
        fs::create_directory_symlink(root_ / "outside", shop / "DATA");
      }
      return 0;
    };
  }
  bool swapped() const { return swapped_; }

 private:
  test::TempDir dir_;
  fs::path root_;
  test::ScopedEnv env_;
  const LinkLayout& layout_;
  std::string file_;
  bool swapped_ = false;
};

bool Refuses(const LinkLayout& layout, bool listed) {
  return layout.outside && !listed;
}

TEST(LinkTargets, EveryWriterAgainstEveryLink) {
  for (const Writer& w : kWriters) {
    if (w.writesThrough) continue;  // the shell tool's own argument, not a folder's file
    const std::string file = std::string(w.name) == "SaveSettings" ? "ZMR.CNF" : "TARGET.DAT";
    for (const LinkLayout& layout : kLinkLayouts) {
      for (const bool listed : {false, true}) {
        const std::string where =
            std::string(w.name) + " through " + layout.name + (listed ? " (folder listed)" : "");
        LinkScene scene(layout, file, listed);
        if (std::string(w.name) == "SaveSettings" && scene.Name() != kSettingsFile) continue;
        int st = 0;
        {
          test::ScopedFaults faults(scene.Swapper());
          st = w.write(scene.Name());
        }
        if (Refuses(layout, listed)) {
          EXPECT_EQ(st, w.refused == -1 ? -1 : status::LinkOutside) << where;
          const std::string said = LastLinkRefusal();
          EXPECT_NE(said.find(" leads to " + (scene.Outside().parent_path()).string()),
                    std::string::npos)
              << where << ": " << said;
          // The screen's short form: where the link leads, the end of a long path.
          const std::string shown = status::Text(status::LinkOutside);
          const std::string target = LastLinkTarget();
          EXPECT_EQ(target.rfind(scene.Outside().parent_path().string(), 0), 0u) << target;
          const std::string tail = shown.substr(shown.find("...") == std::string::npos ? 10 : 13);
          EXPECT_EQ(shown.rfind("link out: ", 0), 0u) << where << ": " << shown;
          EXPECT_LE(shown.size(), 28u) << shown;
          EXPECT_TRUE(target.ends_with(tail)) << where << ": " << shown;
        } else {
          EXPECT_EQ(st, 0) << where;
          EXPECT_EQ(ReadFileBytes(scene.Followed()), w.expected()) << where;
          EXPECT_EQ(scene.swapped(),
                    layout.kind == LinkCase::SwappedFile || layout.kind == LinkCase::SwappedFolder)
              << where << ": the swap never happened";
        }
        // The user's own file is untouched byte for byte unless the list allows it.
        if (!(listed && layout.outside)) EXPECT_EQ(ReadFileBytes(scene.Outside()), kOwn) << where;
        if (layout.kind != LinkCase::Inside && layout.kind != LinkCase::LeavesAndReturns &&
            layout.kind != LinkCase::FolderViaLink)
          EXPECT_EQ(ReadFileBytes(scene.Inner()), kOld) << where;
        EXPECT_TRUE(NoTemporaryIn(fs::current_path())) << where;
        EXPECT_TRUE(NoTemporaryIn(scene.Outside().parent_path())) << where;
      }
    }
  }
}

// What a reader gives: the status and the bytes it got.
struct ReadResult {
  int status;
  std::string bytes;
};
struct Reader {
  const char* name;
  std::function<ReadResult(const fs::path&)> read;
};

ReadResult ReadAllOf(int st, int fd) {
  ReadResult r{st, ""};
  if (fd < 0) return r;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) r.bytes.append(buf, size_t(n));
  ::close(fd);
  return r;
}

const Reader kReaders[] = {
    {"ReadFileStart",
     [](const fs::path& p) {
       const FileRead r = ReadFileStart(p, 4096);
       // A refused read is a failure, never a missing or an empty file.
       if (r.status != 0) {
         EXPECT_EQ(r.outcome, ReadOutcome::Failed);
       }
       return ReadResult{r.status, r.bytes};
     }},
    {"OpenRegularForReading",
     [](const fs::path& p) {
       int fd = -1;
       const int st = OpenRegularForReading(p, fd);
       return ReadAllOf(st, st == 0 ? fd : -1);
     }},
    {"CompressFile source",
     [](const fs::path& p) {
       const int st = CompressFile(p, "OUT.BAK");
       std::string bytes;
       if (st == 0) EXPECT_EQ(ExpandBytes(ReadFileBytes("OUT.BAK"), bytes), 0);
       return ReadResult{st, bytes};
     }},
};

TEST(LinkTargets, EveryReaderAgainstEveryLink) {
  for (const Reader& r : kReaders) {
    for (const LinkLayout& layout : kLinkLayouts) {
      for (const bool listed : {false, true}) {
        const std::string where =
            std::string(r.name) + " through " + layout.name + (listed ? " (folder listed)" : "");
        LinkScene scene(layout, "INVNTORY.DAT", listed);
        ReadResult got;
        {
          test::ScopedFaults faults(scene.Swapper());
          got = r.read(scene.Name());
        }
        // A file swapped for a link out before its opening is looked at afresh: read
        // through the link only when the list allows it. A folder swapped once its
        // descriptor is open is not gone through at all.
        const bool refused =
            Refuses(layout, listed) || (layout.kind == LinkCase::SwappedFile && !listed);
        if (refused) {
          EXPECT_EQ(got.status, status::LinkOutside) << where;
          EXPECT_EQ(got.bytes, "") << where;
          EXPECT_NE(LastLinkRefusal().find(" leads to " + scene.Outside().parent_path().string()),
                    std::string::npos)
              << where << ": " << LastLinkRefusal();
        } else {
          const bool readsOwn = layout.outside || layout.kind == LinkCase::SwappedFile;
          EXPECT_EQ(got.status, 0) << where;
          EXPECT_EQ(got.bytes, readsOwn && layout.kind != LinkCase::LeavesAndReturns ? kOwn : kOld)
              << where;
        }
        if (layout.kind == LinkCase::SwappedFile || layout.kind == LinkCase::SwappedFolder) {
          EXPECT_TRUE(scene.swapped()) << where << ": the swap never happened";
        }
      }
    }
  }
}

// A printer's default file (LPT1.PRN, appended to) and the lock files beside the data
// files: never created or written outside through a link.
TEST(LinkTargets, PrinterFilesAndLockFilesStayInTheFolder) {
  for (const LinkLayout& layout : kLinkLayouts) {
    if (layout.kind == LinkCase::SwappedFile || layout.kind == LinkCase::SwappedFolder) continue;
    for (const bool listed : {false, true}) {
      const std::string where = std::string(layout.name) + (listed ? " (folder listed)" : "");
      LinkScene scene(layout, "LPT1.PRN", listed);
      const bool refused = Refuses(layout, listed);
      const std::string before = ReadFileBytes(scene.Followed());
      {
        std::unique_ptr<PrintDestination> printer = MakeDestination(scene.Name().string());
        std::string error;
        const bool opened = printer->Open(error);
        EXPECT_EQ(opened, !refused) << where << ": " << error;
        if (opened) {
          EXPECT_EQ(printer->Take("JOB", error), 3) << where;
          printer->CloseInput();
          bool ok = false;
          EXPECT_TRUE(printer->Finished(ok, error));
          EXPECT_TRUE(ok) << where << ": " << error;
          EXPECT_EQ(ReadFileBytes(scene.Followed()), before + "JOB") << where;
        } else {
          EXPECT_NE(error.find("leads to " + scene.Outside().parent_path().string()),
                    std::string::npos)
              << where << ": " << error;
        }
      }
      FileLock lock;
      // A folder out of reach holds no lock either: nothing is made there.
      const bool noFolder = refused && layout.kind == LinkCase::FolderOutside;
      EXPECT_EQ(lock.Take(scene.Name(), "TEST.EXE"),
                noFolder ? FileLock::Result::NoLock : FileLock::Result::Taken)
          << where;
      const fs::path lockFile = scene.Followed().parent_path() / ".LPT1.PRN.LCK";
      // Beside the file the link leads to when it may be followed; else beside the link.
      EXPECT_EQ(fs::exists(lockFile), !refused) << where;
      if (!(listed && layout.outside))
        EXPECT_FALSE(fs::exists(scene.Outside().parent_path() / ".LPT1.PRN.LCK")) << where;
      if (!(listed && layout.outside)) EXPECT_EQ(ReadFileBytes(scene.Outside()), kOwn) << where;

      // A pdf: printer's file, replaced whole.
      std::string error;
      EXPECT_EQ(pdf::ReplaceFile(scene.Name().string(), "%PDF", &error), !refused)
          << where << ": " << error;
      if (refused) {
        EXPECT_NE(error.find("leads to " + scene.Outside().parent_path().string()),
                  std::string::npos)
            << where << ": " << error;
        EXPECT_EQ(ReadFileBytes(scene.Outside()), kOwn) << where;
      } else {
        EXPECT_EQ(ReadFileBytes(scene.Followed()), "%PDF") << where;
      }
    }
  }
}

// A folder on the way turned into a link out just as it is opened, after the look:
// neither openat2 nor the opening part by part (a kernel without openat2) goes through
// it; the way is looked at again and the link refused.
TEST(LinkTargets, AFolderSwappedAtItsOpeningIsNeverGoneThrough) {
  struct Use {
    const char* name;
    std::function<int(const fs::path&)> use;
  };
  const Use uses[] = {
      {"a save", [](const fs::path& p) { return ReplaceFileBytes(p, "NEW"); }},
      {"a read", [](const fs::path& p) { return ReadFileStart(p, 4096).status; }},
  };
  for (const Use& u : uses) {
    for (const bool openat2 : {true, false}) {
      const std::string where = std::string(u.name) + (openat2 ? " with" : " without") + " openat2";
      const LinkLayout layout{"a folder swapped at its opening", LinkCase::SwappedFolder, false};
      LinkScene scene(layout, "TARGET.DAT", false);
      const fs::path shop = fs::current_path();
      int swaps = 0;
      int st = 0;
      {
        test::ScopedFaults faults([&](const sys::CallInfo& c) {
          if (c.call != sys::Call::Openat2) return 0;
          if (swaps++ == 0) {
            fs::rename(shop / "DATA", shop / "DATA.OLD");
            fs::create_directory_symlink(scene.Outside().parent_path(), shop / "DATA");
          }
          return openat2 ? 0 : ENOSYS;
        });
        st = u.use(scene.Name());
      }
      EXPECT_GE(swaps, 1) << where;
      EXPECT_EQ(st, status::LinkOutside) << where;
      EXPECT_EQ(ReadFileBytes(scene.Outside()), kOwn) << where;
      EXPECT_EQ(ReadFileBytes(shop / "DATA.OLD/TARGET.DAT"), kOld) << where;
      EXPECT_NE(LastLinkRefusal().find("DATA leads to " + scene.Outside().parent_path().string()),
                std::string::npos)
          << where << ": " << LastLinkRefusal();
      EXPECT_TRUE(NoTemporaryIn(scene.Outside().parent_path())) << where;
    }
  }
}

TEST(ReplaceTargets, AFifoWithAReaderIsWrittenThrough) {
  test::TempDir dir;
  WriteFileBytes("SRC.FIL", kData);
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  // The reader must be open before the write, or the result would be 21. O_NONBLOCK is needed
  // because a plain open would wait for a writer that this same thread has yet to start.
  const int reader = ::open("PIPE", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(CompressChecked("SRC.FIL", "PIPE", Through(), nullptr), 0);
  // The write has finished by now and its output waits in the pipe. The source is only 35 bytes,
  // so one read with this much room takes it all.
  std::string got(4096, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  // Zero would mean end of file and a negative value an error; stopping here also keeps a negative
  // count out of the resize.
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, CompressBytes(kData));
}

// Every step of a replace counts: a failure anywhere is reported, and before the rename
// it leaves the old file and no temporary behind.
TEST(ReplaceSteps, EveryFailedStepIsReported) {
  auto onFolder = [](sys::Call call) {
    return [call](const sys::CallInfo& c) {
      struct stat st {};
      return c.call == call && c.fd >= 0 && ::fstat(c.fd, &st) == 0 && S_ISDIR(st.st_mode) ? EIO
                                                                                           : 0;
    };
  };
  struct Case {
    const char* step;
    sys::FaultHook hook;
    bool renamed;  // the failure comes after the new file took the name
  } cases[] = {
      {"creating the temporary", test::FailOn(sys::Call::Open, "ZMR.CNF", EACCES), false},
      {"setting its mode", test::FailOn(sys::Call::Chmod, "ZMR.CNF", EIO), false},
      {"writing (full disk)", test::FailOn(sys::Call::Write, "ZMR.CNF", ENOSPC), false},
      {"flushing the file", test::FailOn(sys::Call::Sync, "ZMR.CNF", EIO), false},
      {"closing the file", test::FailOn(sys::Call::Close, "ZMR.CNF", EIO), false},
      {"the rename", test::FailOn(sys::Call::Rename, "ZMR.CNF", EIO), false},
      {"flushing the folder", onFolder(sys::Call::Sync), true},
  };
  for (Case& c : cases) {
    test::TempDir dir;
    WriteFileBytes("ZMR.CNF", kOld);
    int st = 0;
    {
      test::ScopedFaults faults(std::move(c.hook));
      st = ReplaceFileBytes("ZMR.CNF", "NEW");
    }
    EXPECT_NE(st, 0) << c.step;
    EXPECT_EQ(ReadFileBytes("ZMR.CNF"), c.renamed ? "NEW" : kOld) << c.step;
    EXPECT_TRUE(NoTemporaryIn(".")) << c.step;
  }
}

// File systems that keep no Unix modes or owners (FAT, exFAT, NTFS, shares) refuse the
// mode and owner steps in these ways; every writer still writes its bytes.
TEST(ReplaceSteps, AModeOrOwnerStepTheFileSystemRefusesIsSkipped) {
  const bool root = ::geteuid() == 0;
  for (const Writer& w : kWriters) {
    for (sys::Call call : {sys::Call::Chmod, sys::Call::Chown}) {
      for (int err : {ENOSYS, EPERM, ENOTSUP}) {
        test::TempDir dir;
        WriteFileBytes("SRC.FIL", kData);
        WriteFileBytes("SRC.BAK", CompressBytes(kData));
        const fs::path name = std::string(w.name) == "SaveSettings" ? kSettingsFile : "TARGET.DAT";
        WriteFileBytes(name, kOld);
        // The owner is set only when the old file's differs from the writer's.
        if (call == sys::Call::Chown) {
          if (!root) continue;
          ASSERT_EQ(::chown(name.c_str(), 1234, 1234), 0);
        }
        int asked = 0;
        int st = 0;
        {
          test::ScopedFaults faults([&](const sys::CallInfo& c) {
            if (c.call != call) return 0;
            ++asked;
            return err;
          });
          st = w.write(name);
        }
        const std::string where = std::string(w.name) +
                                  (call == sys::Call::Chmod ? " chmod " : " chown ") +
                                  std::strerror(err);
        EXPECT_GT(asked, 0) << where << ": the step was never tried";
        EXPECT_EQ(st, 0) << where;
        EXPECT_EQ(ReadFileBytes(name), w.expected()) << where;
        EXPECT_TRUE(NoTemporaryIn(".")) << where;
      }
    }
  }
}

// A write the disk refuses says why: full (ENOSPC, or a FAT disk's EPERM when the disk
// has too little room), larger than a file may be there (EFBIG), or not allowed.
TEST(ReplaceSteps, ARefusedWriteNamesItsReason) {
  struct Case {
    int err;
    int status;
  } cases[] = {
      {ENOSPC, status::Failed},
      {EFBIG, status::TooLarge},
      {EPERM, status::AccessDenied},  // this disk has room: not a full one
      {EROFS, status::WriteProtected},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    WriteFileBytes("ZMR.CNF", kOld);
    int st = 0;
    {
      test::ScopedFaults faults(test::FailOn(sys::Call::Write, "ZMR.CNF", c.err));
      st = ReplaceFileBytes("ZMR.CNF", "NEW");
    }
    EXPECT_EQ(st, c.status) << std::strerror(c.err);
    EXPECT_EQ(ReadFileBytes("ZMR.CNF"), kOld) << std::strerror(c.err);
  }
  EXPECT_STREQ(status::Text(status::TooLarge), "file too large for this disk");
}

// The read-back reads the new file through a descriptor of its own, opened by name once
// the bytes are flushed: a file system that refuses the writer's descriptor after the
// flush still has its backup checked, and one that cannot open it fails the check.
TEST(ReplaceSteps, TheReadBackOpensTheWrittenFileAfresh) {
  test::TempDir dir;
  WriteFileBytes("SRC.FIL", kData);
  WriteFileBytes("TARGET.DAT", kOld);
  bool synced = false;
  int reopened = 0;
  test::ScopedFaults faults([&](const sys::CallInfo& c) {
    if (c.call == sys::Call::Sync && test::IsAbout(c, "TARGET.DAT")) synced = true;
    if (c.call == sys::Call::Open && synced && test::IsAbout(c, "TARGET.DAT")) {
      ++reopened;
      return EACCES;
    }
    return 0;
  });
  EXPECT_EQ(CompressChecked("SRC.FIL", "TARGET.DAT", {}, nullptr), kReadBackDiffers);
  EXPECT_EQ(reopened, 1);
  EXPECT_EQ(ReadFileBytes("TARGET.DAT"), kOld);
  EXPECT_TRUE(NoTemporaryIn("."));
}

// The read-back confirms it reads the file it wrote: another file put under the
// temporary's name after the flush, even one with the very same bytes, fails the check.
TEST(ReplaceSteps, TheReadBackRefusesAnotherFileUnderTheTemporarysName) {
  test::TempDir dir;
  WriteFileBytes("SRC.FIL", kData);
  WriteFileBytes("TARGET.DAT", kOld);
  bool synced = false, swapped = false;
  test::ScopedFaults faults([&](const sys::CallInfo& c) {
    if (c.call == sys::Call::Sync && test::IsAbout(c, "TARGET.DAT")) synced = true;
    if (c.call == sys::Call::Open && synced && !swapped && c.path &&
        IsTemporaryName(test::FileNameOf(c))) {
      swapped = true;
      const std::string name = test::FileNameOf(c), bytes = ReadFileBytes(name);
      ::unlink(name.c_str());
      WriteFileBytes(name, bytes);  // the same bytes, another file
    }
    return 0;
  });
  EXPECT_EQ(CompressChecked("SRC.FIL", "TARGET.DAT", {}, nullptr), kReadBackDiffers);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(ReadFileBytes("TARGET.DAT"), kOld);
  EXPECT_TRUE(NoTemporaryIn("."));
}

}  // namespace
}  // namespace karv
