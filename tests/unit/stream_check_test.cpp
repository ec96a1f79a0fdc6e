// A new backup is checked while it is written: its stream, expanded in a second thread
// as the compressor makes it, must give back the source, and the file read back from
// its disk must be the stream written. Either fault alone stops the backup with
// nothing replaced and no temporary left; the pipe between the threads passes every
// byte in order, its writer's status after them, and never holds a writer up once
// its reader has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "common/files/lzw_pipe.h"
#include "common/files/replacing_file.h"
#include "platform/status.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'A' + rng() % 4);
  return s;
}

// --- The pipe ----------------------------------------------------------------------------

// Written in pieces of one size, read in pieces of another, by a thread of its own.
std::string ThroughPipe(BlockPipe& pipe, const std::string& bytes, size_t writeAt, size_t readAt,
                        int closeWith, int* readStatus) {
  std::string got;
  std::thread reader([&] {
    std::vector<uint8_t> buf(readAt);
    for (;;) {
      size_t n = 0;
      *readStatus = pipe.Read(buf.data(), buf.size(), n);
      if (*readStatus != status::Ok || n == 0) return;
      got.append(reinterpret_cast<const char*>(buf.data()), n);
    }
  });
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += writeAt)
    EXPECT_EQ(pipe.Write(data + at, std::min(writeAt, bytes.size() - at)), status::Ok);
  pipe.Close(closeWith);
  reader.join();
  return got;
}

TEST(BlockPipe, PassesEveryByteInOrderWhateverThePieces) {
  const struct {
    size_t size, blocks, blockSize, writeAt, readAt;
  } cases[] = {
      {3001, 1, 1, 1, 1},
      {300'001, 1, 4096, 7, 100'000},
      {300'001, 4, 65536, 65536, 65536},
      {300'001, 4, 65536, 100'000, 13},
      {300'001, 2, 1000, 999, 1001},
      {300'001, 3, 300'001, 300'001, 300'001},
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes(c.size, 1);
    BlockPipe pipe(c.blocks, c.blockSize);
    int st = -99;
    const std::string got = ThroughPipe(pipe, bytes, c.writeAt, c.readAt, status::Ok, &st);
    EXPECT_EQ(st, status::Ok) << c.blocks << " x " << c.blockSize;
    EXPECT_TRUE(got == bytes) << c.blocks << " x " << c.blockSize << ": " << got.size();
  }
  BlockPipe empty;
  int st = -99;
  EXPECT_EQ(ThroughPipe(empty, "", 1, 1, status::Ok, &st), "");
  EXPECT_EQ(st, status::Ok);
}

// A writer that fails gives its status to the reader after every byte it wrote before,
// never in place of them.
TEST(BlockPipe, TheWritersFailureReachesTheReaderAfterTheBytesBeforeIt) {
  BlockPipe pipe(4, 1000);
  int st = -99;
  const std::string got = ThroughPipe(pipe, Bytes(2500, 2), 2500, 64, status::AccessDenied, &st);
  EXPECT_EQ(st, status::AccessDenied);
  EXPECT_EQ(got, Bytes(2500, 2));
}

// A reader that stops early (a stream ended, a thread that failed) never leaves the
// writer waiting for room.
TEST(BlockPipe, AWriterGoesOnOnceTheReaderHasLeft) {
  BlockPipe pipe(2, 1000);
  std::thread reader([&] {
    uint8_t buf[10];
    size_t n = 0;
    pipe.Read(buf, sizeof buf, n);
    pipe.Leave();
  });
  const std::string bytes = Bytes(100'000, 3);
  EXPECT_EQ(pipe.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), status::Ok);
  pipe.Close();
  reader.join();
}

// --- The checks of a new backup --------------------------------------------------------

bool NoTemporaryIn(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (IsTemporaryName(e.path().filename().string()) || e.path().filename() == "DATA.NEW")
      return false;
  return true;
}

class ScopedStreamFault {
 public:
  explicit ScopedStreamFault(StreamFault f) : previous_(SetStreamFault(std::move(f))) {}
  ~ScopedStreamFault() { SetStreamFault(std::move(previous_)); }

 private:
  StreamFault previous_;
};

// The stream as a wrong compressor would write it: one byte changed, at offset at of
// the stream, before it is written and checked.
StreamFault ByteChangedAt(uint64_t at) {
  auto seen = std::make_shared<uint64_t>(0);
  return [seen, at](uint8_t* data, size_t size) {
    if (at >= *seen && at < *seen + size) data[at - *seen] ^= 0x5A;
    *seen += size;
  };
}

// The file read back from its disk differs from what was written: one byte of name
// (or of its temporary) changed on the disk just before its first read once flushed.
// reads counts the reads of that file once it was flushed.
sys::FaultHook DiskChangesByteOf(const std::string& name, int* reads) {
  auto synced = std::make_shared<bool>(false);
  return [synced, name, reads](const sys::CallInfo& c) {
    if (!test::IsAbout(c, name)) return 0;
    if (c.call == sys::Call::Sync) *synced = true;
    if (c.call != sys::Call::Read || !*synced) return 0;
    if ((*reads)++ == 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(c.fd);
      const int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
      uint8_t b = 0;
      const off_t mid = ::lseek(fd, 0, SEEK_END) / 2;
      if (fd < 0 || ::pread(fd, &b, 1, mid) != 1) return EIO;
      b ^= 0x01;
      if (::pwrite(fd, &b, 1, mid) != 1) return EIO;
      ::close(fd);
    }
    return 0;
  };
}

// The two ways a new backup is made: straight into its place, and beside DATA.FIL
// first, then copied onto the drive.
struct Way {
  const char* name;
  const char* target;
  std::function<int()> make;
};
const Way kWays[] = {
    {"straight", "A/DATA.BAK",
     [] { return CompressChecked("DATA.FIL", "A/DATA.BAK", {}, nullptr); }},
    {"staged", "A/DATA.BAK",
     [] {
       StagedBackup staged;
       if (int st = staged.Compress("DATA.FIL", "DATA.NEW", {})) return st;
       return staged.CopyTo("A/DATA.BAK", {});
     }},
};

class NewBackup : public ::testing::Test {
 protected:
  NewBackup() {
    fs::create_directory("A");
    WriteFileBytes("DATA.FIL", data);
    WriteFileBytes("A/DATA.BAK", "the old backup");
  }
  void ExpectNothingReplaced(const std::string& where) {
    EXPECT_EQ(ReadFileBytes("A/DATA.BAK"), "the old backup") << where;
    EXPECT_TRUE(NoTemporaryIn(".")) << where;
    EXPECT_TRUE(NoTemporaryIn("A")) << where;
  }
  test::TempDir dir;
  const std::string data = Bytes(700'000, 4);
  const std::string stream = CompressBytes(data);
};

TEST_F(NewBackup, AWrongStreamIsCaughtBeforeTheFileIsReadBack) {
  for (const Way& way : kWays) {
    for (uint64_t at : {uint64_t{0}, stream.size() / 3, stream.size() / 2, stream.size() - 40}) {
      const std::string where = std::string(way.name) + ", byte " + std::to_string(at);
      int reads = 0;
      test::ScopedFaults disk(DiskChangesByteOf("DATA.BAK", &reads));  // counts only here
      ScopedStreamFault fault(ByteChangedAt(at));
      EXPECT_EQ(way.make(), kReadBackDiffers) << where;
      EXPECT_EQ(reads, 0) << where << ": the stream's own check comes first";
      ExpectNothingReplaced(where);
    }
  }
}

TEST_F(NewBackup, ADiskThatGivesBackOtherBytesIsCaught) {
  for (const Way& way : kWays) {
    int reads = 0;
    test::ScopedFaults disk(DiskChangesByteOf("DATA.BAK", &reads));
    EXPECT_EQ(way.make(), kReadBackDiffers) << way.name;
    EXPECT_GT(reads, 0) << way.name;
    ExpectNothingReplaced(way.name);
  }
}

// Without a fault the same hooks leave the backup alone: it is the compressor's own
// stream, read back whole.
TEST_F(NewBackup, WithoutAFaultTheBackupIsTheCompressorsStream) {
  for (const Way& way : kWays) {
    int reads = 0;
    test::ScopedFaults count([&reads](const sys::CallInfo& c) {
      if (c.call == sys::Call::Read && test::IsAbout(c, "DATA.BAK")) ++reads;
      return 0;
    });
    ScopedStreamFault none(ByteChangedAt(stream.size()));  // past the end: changes nothing
    WriteFileBytes("A/DATA.BAK", "the old backup");
    EXPECT_EQ(way.make(), status::Ok) << way.name;
    EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == stream) << way.name;
    EXPECT_GT(reads, 0) << way.name << ": read back from its disk";
    EXPECT_TRUE(NoTemporaryIn("A")) << way.name;
  }
}

}  // namespace
}  // namespace karv
