// The verified backup against the peer's unverified one, in one run: an insurance
// backup made as the backup screen makes it (DATA.FIL compressed into a temporary in
// its own folder, checked, copied onto the drive, read back from there, DATA.CHK
// written) and the single checked compress of karvlzw and the COMPRESS FILE request,
// each against `compress -b14 -c IN > OUT && sync OUT` on the same input, the drive a
// folder on the same disk. Pairs ours-peer one straight after the other; each row is
// the median of the pairwise time ratios ours/peer, with their range, and the peak
// memory of ours (the child's, as lzw_bench measures it).
//
// Settings: KARV_BENCH_DIR    where the files go (default /dev/shm)
//           KARV_BENCH_SIZES  sizes in MiB, comma-separated (default 256,1024)
//           KARV_BENCH_PAIRS  pairs per row (default 5)
//           KARV_BENCH_BEFORE another build of this program: its backups run in the same
//                             pairs (before / after a change, under the same load)
//
// A restore (the backup expanded, checked against its DATA.CHK, put in place) runs
// beside `uncompress -c IN.Z > OUT && sync OUT` on compress's stream of the same input.
//
// "--staged IN DRIVE", "--checked IN OUT" and "--restore BAK CHK OUT" run one of ours
// alone.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "common/files/backup_files.h"
#include "platform/fake/fake_machine.h"
#include "platform/real/real_devices.h"
#include "reconfig/work_progress.h"

namespace {

using namespace karv::bench;

// The backup screen's progress figure, drawn by the real clock on a fake screen.
struct Figure {
  Figure()
      : clock(karv::MakeClock()),
        machine{fm.console, fm.speaker, *clock, fm.printers, fm.drives, fm.launcher},
        ui(machine),
        figure(ui, 22, 15) {}
  karv::FakeMachine fm;
  std::unique_ptr<karv::Clock> clock;
  karv::Machine machine;
  karv::UiContext ui;
  karv::ProgressFigure figure;
};

// As the backup screen does it when this folder has room: compressed beside DATA.FIL,
// copied onto the drive, DATA.CHK beside the copy.
int StagedMain(const fs::path& data, const fs::path& drive) {
  Figure f;
  karv::StagedBackup staged;
  int st = staged.Compress(data, data.parent_path() / "DATA.NEW", {}, f.figure.callback());
  if (st == 0) st = staged.CopyTo(drive / "DATA.BAK", {}, f.figure.callback());
  if (st == 0) st = karv::WriteCheckFile(drive / "DATA.CHK", staged.sums());
  return st == 0 ? 0 : 1;
}

// As karvlzw compress and the COMPRESS FILE request do it.
int CheckedMain(const fs::path& data, const fs::path& out) {
  Figure f;
  karv::BackupSums sums;
  return karv::CompressChecked(data, out, {}, &sums, f.figure.callback()) == 0 ? 0 : 1;
}

// As a restore (flows A and C) does it: the backup expanded beside DATA.FIL, checked
// against its DATA.CHK, and put in place.
int RestoreMain(const fs::path& backup, const fs::path& check, const fs::path& out) {
  Figure f;
  return karv::ExpandChecked(backup, out, {}, karv::ReadCheckFile(check), nullptr,
                             f.figure.callback()) == 0
             ? 0
             : 1;
}

enum Kind { kStaged, kChecked, kRestore };
const char* const kKindNames[] = {"backup", "checked", "restore"};

struct Row {
  std::vector<double> ours, before, peer, ratios, beforeRatios;
  long oursPeakKb = 0, beforePeakKb = 0;
  bool ok = true;
};

Run Ours(const std::string& program, Kind kind, const fs::path& in, const fs::path& dir) {
  if (kind == kStaged) {
    fs::create_directories(dir / "drive");
    return RunChild({program, "--staged", in.string(), (dir / "drive").string()}, {}, {});
  }
  if (kind == kChecked)
    return RunChild({program, "--checked", in.string(), (dir / "OUT.BAK").string()}, {}, {});
  return RunChild({program, "--restore", (dir / "IN.BAK").string(), (dir / "IN.CHK").string(),
                   (dir / "OUT.FIL").string()},
                  {}, {});
}

// compress exits 2 when the stream came out larger than its input (random bytes): a
// whole stream all the same, which is synced like any other. A restore's peer expands
// compress's own stream of the same input.
Run Peer(Kind kind, const fs::path& in, const fs::path& dir) {
  const fs::path out = dir / "peer.out";
  const std::string script = kind == kRestore
                                 ? "uncompress -c '" + (dir / "IN.Z").string() + "' > '" +
                                       out.string() + "' && sync '" + out.string() + "'"
                                 : "{ compress -b14 -c '" + in.string() + "' > '" + out.string() +
                                       "' || [ $? -eq 2 ]; } && sync '" + out.string() + "'";
  return RunChild({"sh", "-c", script}, {}, {});
}

void Clean(const fs::path& dir) {
  std::error_code ec;
  for (const char* name : {"drive/DATA.BAK", "drive/DATA.CHK", "OUT.BAK", "OUT.FIL", "peer.out"})
    fs::remove(dir / name, ec);
}

Row MeasurePairs(Kind kind, const fs::path& in, const fs::path& dir, const char* before,
                 int pairs) {
  Row row;
  for (int i = 0; i < pairs; ++i) {
    Clean(dir);
    Run a = Ours("/proc/self/exe", kind, in, dir);
    Clean(dir);
    Run b = Peer(kind, in, dir);
    row.ok = row.ok && a.ok && b.ok;
    row.ours.push_back(a.seconds);
    row.peer.push_back(b.seconds);
    row.ratios.push_back(a.seconds / b.seconds);
    row.oursPeakKb = std::max(row.oursPeakKb, a.peakKb);
    if (before) {
      Clean(dir);
      Run c = Ours(before, kind, in, dir);
      row.ok = row.ok && c.ok;
      row.before.push_back(c.seconds);
      row.beforeRatios.push_back(c.seconds / b.seconds);
      row.beforePeakKb = std::max(row.beforePeakKb, c.peakKb);
    }
  }
  Clean(dir);
  return row;
}

void PrintRow(const std::string& input, Kind kind, const Row& row) {
  const auto [lo, hi] = std::minmax_element(row.ratios.begin(), row.ratios.end());
  std::printf("%-14s %-8s %7.3f %7.3f %9.3f  %5.3f-%5.3f %7.1f", input.c_str(), kKindNames[kind],
              Median(row.ours), Median(row.peer), Median(row.ratios), *lo, *hi,
              static_cast<double>(row.oursPeakKb) / 1024);
  if (!row.before.empty())
    std::printf("   %7.3f %9.3f %7.1f", Median(row.before), Median(row.beforeRatios),
                static_cast<double>(row.beforePeakKb) / 1024);
  std::printf("%s\n", row.ok ? "" : "  (a run FAILED)");
}

std::vector<size_t> Sizes() {
  const char* v = std::getenv("KARV_BENCH_SIZES");
  std::vector<size_t> sizes;
  std::stringstream list(v && *v ? v : "256,1024");
  for (std::string item; std::getline(list, item, ',');)
    if (const size_t n = std::strtoul(item.c_str(), nullptr, 10)) sizes.push_back(n);
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 5 && std::string(argv[1]) == "--measure") return MeasureMain(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--staged") return StagedMain(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--checked") return CheckedMain(argv[2], argv[3]);
  if (argc == 5 && std::string(argv[1]) == "--restore")
    return RestoreMain(argv[2], argv[3], argv[4]);
  if (argc > 1) {
    std::fprintf(stderr, "backup_bench: unknown arguments\n");
    return 64;
  }
  if (!RunChild({"sh", "-c", "command -v compress"}, {}, "/dev/null").ok) {
    std::fprintf(stderr, "backup_bench: ncompress is missing (apt-get install ncompress)\n");
    return 1;
  }
  const char* dirEnv = std::getenv("KARV_BENCH_DIR");
  const char* before = std::getenv("KARV_BENCH_BEFORE");
  if (before && !*before) before = nullptr;
  const fs::path base = dirEnv && *dirEnv ? dirEnv : "/dev/shm";
  std::string tmpl = (base / "karv-backup-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const int pairs = static_cast<int>(Setting("KARV_BENCH_PAIRS", 5));

  PrintMachine("before");
  std::printf("\nfiles in %s; %d pairs per row; peer: compress -b14 -c IN > OUT && sync OUT\n",
              base.c_str(), pairs);
  std::printf("backup: staged beside DATA.FIL, copied to a drive folder, read back, DATA.CHK\n");
  std::printf("checked: one checked compress (karvlzw compress, the COMPRESS FILE request)\n");
  std::printf("restore: expanded, checked against DATA.CHK, put in place; peer uncompress\n");
  std::printf("%-14s %-8s %7s %7s %9s  %-11s %7s", "input", "", "ours s", "peer s", "ours/peer",
              "pair range", "ours MiB");
  if (before) std::printf("   %7s %9s %7s", "before s", "bef/peer", "bef MiB");
  std::printf("\n");
  bool ok = true;
  for (const size_t mib : Sizes()) {
    for (const auto& input : kInputs) {
      const fs::path in = dir / "DATA.FIL";
      WriteFile(in, input.make(mib << 20));
      const std::string name = std::to_string(mib) + " MiB " + input.name;
      // The backup a restore starts from, ours and the peer's.
      karv::BackupSums sums;
      if (karv::CompressChecked(in, dir / "IN.BAK", {}, &sums) != 0 ||
          karv::WriteCheckFile(dir / "IN.CHK", sums) != 0 ||
          !RunChild({"sh", "-c",
                     "compress -b14 -c '" + in.string() + "' > '" + (dir / "IN.Z").string() +
                         "' || [ $? -eq 2 ]"},
                    {}, {})
               .ok)
        return 1;
      for (Kind kind : {kStaged, kChecked, kRestore}) {
        const Row row = MeasurePairs(kind, in, dir, before, pairs);
        PrintRow(name, kind, row);
        ok = ok && row.ok;
      }
      for (const char* name : {"DATA.FIL", "IN.BAK", "IN.CHK", "IN.Z"}) fs::remove(dir / name);
    }
  }
  std::printf("\n");
  PrintMachine("after");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
