// What the progress figure costs a backup: the insurance backup's own work (DATA.FIL
// compressed and its stream expanded to nowhere as it is written, flushed, read back
// from the disk) without a
// figure beside the same work drawing one by the real clock, in pairs one straight
// after the other (the order swapped every pair). Shows the median of the pairwise
// time ratios with/without and their range, and how often the figure was drawn; the
// figure is to cost at most 2 %. KARV_BENCH_MIB sets the size of DATA.FIL (256, records
// that compress as a business's data does), KARV_BENCH_PAIRS the pairs (7),
// KARV_BENCH_DIR where the files go (/dev/shm).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/files/backup_files.h"
#include "platform/fake/fake_machine.h"
#include "platform/real/real_devices.h"
#include "reconfig/work_progress.h"

namespace {

namespace fs = std::filesystem;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Fixed-width customer and invoice records, as DATA.FIL holds.
void WriteRecords(const fs::path& file, size_t size) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::string record;
  for (size_t i = 0, done = 0; done < size; ++i) {
    record = "CUSTOMER " + std::to_string(i * 7919 % 100003) + " INVOICE " + std::to_string(i) +
             " NET " + std::to_string(i * 131 % 99991) + ".00";
    record.resize(std::min<size_t>(128, size - done), ' ');
    std::fwrite(record.data(), 1, record.size(), f);
    done += record.size();
  }
  std::fclose(f);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Run {
  double seconds = 0;
  int drawn = 0;  // figures drawn
};

Run Backup(const fs::path& data, const fs::path& backup, bool figure) {
  karv::FakeMachine fm;
  const std::unique_ptr<karv::Clock> clock = karv::MakeClock();
  karv::Machine machine{fm.console, fm.speaker, *clock, fm.printers, fm.drives, fm.launcher};
  karv::UiContext ui(machine);
  karv::ProgressFigure progress(ui, 22, 15);
  const int before = fm.console.Presents();
  karv::BackupSums sums;
  const auto start = std::chrono::steady_clock::now();
  const int st = karv::CompressChecked(data, backup, {}, &sums,
                                       figure ? progress.callback() : karv::Progress{});
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.drawn = fm.console.Presents() - before;
  if (st != 0) {
    std::fprintf(stderr, "backup failed: status %d\n", st);
    std::exit(1);
  }
  return r;
}

}  // namespace

int main() {
  const long mib = EnvNumber("KARV_BENCH_MIB", 256), pairs = EnvNumber("KARV_BENCH_PAIRS", 7);
  const char* dirEnv = std::getenv("KARV_BENCH_DIR");
  const fs::path dir = fs::path(dirEnv && *dirEnv ? dirEnv : "/dev/shm") / "karv-progress-bench";
  fs::create_directories(dir);
  const fs::path data = dir / "DATA.FIL", backup = dir / "DATA.BAK";
  WriteRecords(data, static_cast<size_t>(mib) << 20);
  Backup(data, backup, false);  // a first run, so that both sides start warm

  std::vector<double> without, with, ratios;
  int drawn = 0;
  for (long i = 0; i < pairs; ++i) {
    Run a, b;
    if (i % 2 == 0) {
      a = Backup(data, backup, false);
      b = Backup(data, backup, true);
    } else {
      b = Backup(data, backup, true);
      a = Backup(data, backup, false);
    }
    without.push_back(a.seconds);
    with.push_back(b.seconds);
    ratios.push_back(b.seconds / a.seconds);
    drawn = std::max(drawn, b.drawn);
  }
  const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  const double ratio = Median(ratios);
  std::printf("backup of %ld MiB of records, %ld pairs\n", mib, pairs);
  std::printf("  without figure  %.3f s (median)\n", Median(without));
  std::printf("  with figure     %.3f s (median), drawn up to %d times a run\n", Median(with),
              drawn);
  std::printf("  with/without    %.4f (median of pairs; range %.4f to %.4f)\n", ratio, *lo, *hi);
  std::printf("  %s: the figure costs %+.2f %% (limit 2 %%)\n", ratio <= 1.02 ? "ok" : "TOO DEAR",
              (ratio - 1) * 100);
  fs::remove_all(dir);
  return ratio <= 1.02 ? 0 : 1;
}
