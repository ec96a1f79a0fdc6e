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
#include "common/files/fileops.h"
#include "common/files/lzw.h"
#include "common/files/status.h"
#include "common/records/inventory_file.h"
#include "common/records/packing_file.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/store.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kOld = "the old bytes";
const std::string kData = "customer records, invoice records\r\n";

struct Writer {
  const char* name;
  bool writesThrough;  // devices and FIFOs are written into (karvlzw)
  int refused;         // the status of a refusal (CopyFile has only -1 after the opening)
  std::function<int(const fs::path&)> write;
  std::function<std::string()> expected;  // what the target holds afterwards
};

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

std::string SettingsBytes() {
  SettingsTable t;
  PutDefaults(t);
  t[60] = "COUNTY TAX";
  return WriteSettingsText(t);
}

ReplaceOptions Through() {
  ReplaceOptions o;
  o.nonRegular = NonRegular::WriteThrough;
  return o;
}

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
  fs::create_directory("real");
  switch (kind) {
    case Kind::Regular0600:
    case Kind::Regular0444:
    case Kind::HardLink:
      WriteFileBytes(name, kOld);
      fs::permissions(name, kind == Kind::Regular0444 ? fs::perms(0444) : fs::perms(0600));
      if (kind == Kind::HardLink) fs::create_hard_link(name, "OTHER.LNK");
      return true;
    case Kind::Symlink:
      WriteFileBytes("real" / name, kOld);
      fs::permissions("real" / name, fs::perms(0640));
      fs::create_symlink("real" / name, name);
      return true;
    case Kind::DanglingLink: fs::create_symlink("real" / name, name); return true;
    case Kind::Fifo: return ::mkfifo(name.c_str(), 0600) == 0;
    case Kind::Directory: return fs::create_directory(name);
    case Kind::Device: return ::mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  }
  return false;
}

bool NoTemporaryIn(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (IsTemporaryName(e.path().filename().string())) return false;
  return true;
}

TEST(ReplaceTargets, EveryWriterAgainstEveryTarget) {
  const bool root = ::geteuid() == 0;
  for (const Writer& w : kWriters) {
    for (const Target& t : kTargets) {
      test::TempDir dir;
      WriteFileBytes("SRC.FIL", kData);
      WriteFileBytes("SRC.BAK", CompressBytes(kData));
      const fs::path name = std::string(w.name) == "SaveSettings" ? kSettingsFile : "TARGET.DAT";
      if (!Make(t.kind, name)) {
        ASSERT_EQ(t.kind, Kind::Device) << "cannot make " << t.name;
        continue;  // no right to make device nodes here
      }
      const std::string where = std::string(w.name) + " over " + t.name;
      const auto start = std::chrono::steady_clock::now();
      const int st = w.write(name);
      // A FIFO without a reader is never waited for.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << where;
      struct stat after {};
      ASSERT_EQ(::lstat(name.c_str(), &after), 0) << where;
      switch (t.kind) {
        case Kind::Regular0600:
        case Kind::Regular0444: {
          const bool mayWrite = t.kind == Kind::Regular0600 || root;
          EXPECT_EQ(st, mayWrite ? 0 : w.refused) << where;
          EXPECT_EQ(ReadFileBytes(name), mayWrite ? w.expected() : kOld) << where;
          EXPECT_EQ(after.st_mode & 07777, t.kind == Kind::Regular0600 ? 0600u : 0444u) << where;
          break;
        }
        case Kind::Symlink:
        case Kind::DanglingLink:
          EXPECT_EQ(st, 0) << where;
          EXPECT_TRUE(S_ISLNK(after.st_mode)) << where << ": the link was replaced";
          EXPECT_EQ(ReadFileBytes("real" / name), w.expected()) << where;
          if (t.kind == Kind::Symlink) {
            EXPECT_EQ(fs::status("real" / name).permissions(), fs::perms(0640)) << where;
          }
          EXPECT_TRUE(NoTemporaryIn("real")) << where;
          break;
        case Kind::HardLink:
          // The atomic replace gives the name a new file; the other name keeps the old.
          EXPECT_EQ(st, 0) << where;
          EXPECT_EQ(ReadFileBytes(name), w.expected()) << where;
          EXPECT_EQ(ReadFileBytes("OTHER.LNK"), kOld) << where;
          break;
        case Kind::Fifo:
          EXPECT_EQ(st, w.writesThrough ? 21 : w.refused) << where << " (21: no reader)";
          EXPECT_TRUE(S_ISFIFO(after.st_mode)) << where;
          break;
        case Kind::Directory:
          EXPECT_NE(st, 0) << where;
          EXPECT_TRUE(S_ISDIR(after.st_mode)) << where;
          break;
        case Kind::Device:
          EXPECT_EQ(st, w.writesThrough ? 0 : w.refused) << where;
          EXPECT_TRUE(S_ISCHR(after.st_mode)) << where << ": the device node was replaced";
          break;
      }
      EXPECT_TRUE(NoTemporaryIn(".")) << where;
    }
  }
}

TEST(ReplaceTargets, AFifoWithAReaderIsWrittenThrough) {
  test::TempDir dir;
  WriteFileBytes("SRC.FIL", kData);
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  const int reader = ::open("PIPE", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(CompressChecked("SRC.FIL", "PIPE", Through(), nullptr), 0);
  std::string got(4096, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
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

}  // namespace
}  // namespace karv
