// The backup codec against ncompress at the same 14-bit limit (compress -b14 -c,
// uncompress -c) on the same inputs in one run: 64 MiB each of random bytes,
// English-like text and fixed-width business records. Both run as programs on files,
// timed by the wall clock, in pairs ours-peer one after the other, so that a busy
// moment of the machine falls on both sides of a pair. Each row is the median of the
// pairwise time ratios ours/peer. Peak memory is that of the child process (wait4),
// also for 1 MiB and 256 MiB inputs: it must not grow with the input.
//
// Ours is CompressFile / ExpandFile, run by a fresh copy of this program
// ("--codec compress|expand IN OUT"), not karvlzw, whose compress and expand also
// checksum, read back and check what they wrote.
//
// Settings: KARV_BENCH_DIR  where the inputs go (default /dev/shm, so that the disk is
//                           not what is measured)
//           KARV_BENCH_MIB  size of the three inputs (default 64)
//           KARV_BENCH_PAIRS  pairs per row (default 7, at least 1)
//
// "--input random|text|records MIB OUT" writes one input alone (for a profiler);
// "--codec compress|expand IN OUT" runs ours alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_common.h"
#include "common/files/lzw.h"

namespace {

using namespace karv::bench;

namespace fs = std::filesystem;

// "--input random|text|records MIB OUT": one of the inputs alone, to profile with.
int InputMain(int argc, char** argv) {
  if (argc != 5) return 64;
  const size_t mib = std::strtoul(argv[3], nullptr, 10);
  for (const auto& input : kInputs) {
    if (argv[2] != std::string_view(input.name) || mib == 0) continue;
    WriteFile(argv[4], input.make(mib << 20));
    return 0;
  }
  return 64;
}

// --- The two coders -------------------------------------------------------------------

enum Direction { kCompress, kExpand };
const char* const kDirectionNames[] = {"compress", "expand"};

// "--codec compress|expand IN OUT": our codec, file to file, as the backups run it.
int CodecMain(int argc, char** argv) {
  if (argc != 5) return 64;
  const std::string how = argv[2];
  int st = how == "compress" ? karv::CompressFile(argv[3], argv[4])
           : how == "expand" ? karv::ExpandFile(argv[3], argv[4])
                             : 64;
  return st == 0 ? 0 : 1;
}

struct Coders {
  Run Ours(Direction d, const fs::path& in, const fs::path& out) const {
    return RunChild({"/proc/self/exe", "--codec", d == kCompress ? "compress" : "expand",
                     in.string(), out.string()},
                    {}, {});
  }
  Run Peer(Direction d, const fs::path& in, const fs::path& out) const {
    if (d == kExpand) return RunChild({"uncompress", "-c"}, in, out);
    // compress exits 2 when it wrote a stream larger than its input.
    return RunChild({"compress", "-b14", "-c"}, in, out, {0, 2});
  }
};

// --- Figures --------------------------------------------------------------------------

struct Row {
  std::vector<double> ours, peer, ratios;
  long oursPeakKb = 0, peerPeakKb = 0;
  bool ok = true;
};

// Pairs of runs, ours first, the peer straight after.
Row MeasurePairs(const Coders& coders, Direction d, const fs::path& oursIn, const fs::path& oursOut,
                 const fs::path& peerIn, const fs::path& peerOut, int pairs) {
  Row row;
  for (int i = 0; i < pairs; ++i) {
    Run a = coders.Ours(d, oursIn, oursOut);
    Run b = coders.Peer(d, peerIn, peerOut);
    row.ok = row.ok && a.ok && b.ok;
    row.ours.push_back(a.seconds);
    row.peer.push_back(b.seconds);
    row.ratios.push_back(a.seconds / b.seconds);
    row.oursPeakKb = std::max(row.oursPeakKb, a.peakKb);
    row.peerPeakKb = std::max(row.peerPeakKb, b.peakKb);
  }
  return row;
}

double MiB(long kb) {
  return static_cast<double>(kb) / 1024;
}

void PrintRow(const char* input, Direction d, const Row& row) {
  auto [lo, hi] = std::minmax_element(row.ratios.begin(), row.ratios.end());
  std::printf("%-8s %-8s %8.3f %8.3f %9.3f   %5.3f-%5.3f %8.1f %8.1f%s\n", input,
              kDirectionNames[d], Median(row.ours), Median(row.peer), Median(row.ratios), *lo, *hi,
              MiB(row.oursPeakKb), MiB(row.peerPeakKb), row.ok ? "" : "  (a run FAILED)");
}

// Peak memory of both coders both ways over text of each size: the largest of three
// runs, since the pages of shared libraries a process touches vary by some 50 KiB from
// one run to the next.
bool PrintMemory(const Coders& coders, const fs::path& dir) {
  std::printf("\npeak memory, MiB of the child process (most of 3 runs): compress / expand\n");
  bool ok = true;
  for (size_t mib : {size_t{1}, size_t{256}}) {
    fs::path in = dir / "mem.txt", packed = dir / "mem.z", back = dir / "mem.back";
    WriteFile(in, TextInput(mib << 20));
    std::printf("%4zu MiB text:", mib);
    for (bool ours : {true, false}) {
      long compressKb = 0, expandKb = 0;
      for (int run = 0; run < 3; ++run) {
        Run rc = ours ? coders.Ours(kCompress, in, packed) : coders.Peer(kCompress, in, packed);
        Run re = ours ? coders.Ours(kExpand, packed, back) : coders.Peer(kExpand, packed, back);
        ok = ok && rc.ok && re.ok && SameFiles(in, back);
        compressKb = std::max(compressKb, rc.peakKb);
        expandKb = std::max(expandKb, re.peakKb);
      }
      std::printf("  %s %.1f / %.1f", ours ? "ours" : "peer", MiB(compressKb), MiB(expandKb));
    }
    std::printf("%s\n", ok ? "" : "  (a round trip FAILED)");
    fs::remove(in);
    fs::remove(packed);
    fs::remove(back);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 5 && std::string(argv[1]) == "--measure") return MeasureMain(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--codec") return CodecMain(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--input") return InputMain(argc, argv);
  const Coders coders;
  if (!RunChild({"sh", "-c", "command -v compress && command -v uncompress"}, {}, "/dev/null").ok) {
    std::fprintf(stderr, "lzw_bench: ncompress is missing (apt-get install ncompress)\n");
    return 1;
  }
  const char* dirEnv = std::getenv("KARV_BENCH_DIR");
  fs::path base =
      dirEnv ? dirEnv
             : (fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().c_str());
  std::string tmpl = (base / "karv-lzw-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const size_t mib = Setting("KARV_BENCH_MIB", 64);
  const int pairs = static_cast<int>(Setting("KARV_BENCH_PAIRS", 7));

  PrintMachine("before");
  std::printf("\n%zu MiB inputs in %s; %d pairs ours-peer per row, peer compress -b14\n", mib,
              base.c_str(), pairs);
  std::printf("%-8s %-8s %8s %8s %9s   %-11s %8s %8s\n", "input", "", "ours s", "peer s",
              "ours/peer", "pair range", "ours MiB", "peer MiB");
  struct Sizes {
    const char* input;
    uintmax_t size, ours, peer;
  };
  std::vector<Sizes> sizes;
  bool ok = true;
  for (const auto& input : kInputs) {
    const fs::path in = dir / input.name, oursZ = dir / "ours.z", peerZ = dir / "peer.Z",
                   oursBack = dir / "ours.back", peerBack = dir / "peer.back";
    WriteFile(in, input.make(mib << 20));
    Row c = MeasurePairs(coders, kCompress, in, oursZ, in, peerZ, pairs);
    PrintRow(input.name, kCompress, c);
    Row e = MeasurePairs(coders, kExpand, oursZ, oursBack, peerZ, peerBack, pairs);
    PrintRow("", kExpand, e);
    bool same = SameFiles(in, oursBack) && SameFiles(in, peerBack);
    if (!same) std::printf("%-8s round trip FAILED\n", input.name);
    ok = ok && c.ok && e.ok && same;
    sizes.push_back({input.name, fs::file_size(in), fs::file_size(oursZ), fs::file_size(peerZ)});
    for (const fs::path& p : {in, oursZ, peerZ, oursBack, peerBack}) fs::remove(p);
  }
  std::printf("\ncompressed sizes, bytes\n%-8s %11s %11s %11s %9s\n", "input", "input", "ours",
              "peer", "ours/peer");
  for (const Sizes& s : sizes)
    std::printf("%-8s %11ju %11ju %11ju %9.4f\n", s.input, s.size, s.ours, s.peer,
                static_cast<double>(s.ours) / static_cast<double>(s.peer));
  ok = PrintMemory(coders, dir) && ok;
  std::printf("\n");
  PrintMachine("after");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
