// Start-up of the reconfigure program beside the same start-up over a MORETAX.DAT of
// 2 GB that is mostly hole: time to the main menu with the settings loaded, and peak
// memory; then the same with a save (F10), which copies the tail behind record 96.
// The two rows should be about equal: nothing reads more of the file than the 96
// records it uses. Each run is a fresh process (this program started again), so the
// peak memory is that run's alone. KARV_BENCH_DIR sets where the folders go (/tmp),
// KARV_BENCH_RUNS how many runs a row takes (5, the median time is shown).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/suite/settings_table.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"

namespace {

namespace fs = std::filesystem;

// The child: the program in the folder, until the menu waits for a key (or, with F10,
// until it has saved and started ZMR.EXE).
int Start(const char* dir, bool save) {
  if (::chdir(dir) != 0) return 2;
  karv::FakeMachine fm;
  if (save) fm.console.Type("{F10}");
  try {
    karv::RunReconfig(fm.machine);
  } catch (const karv::KeysExhausted&) {
  }
  return 0;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A folder with ZMR.CNF, ZMR.EXE and a MORETAX.DAT of that length, all hole past the
// 96 records except for a few bytes at the end.
void LayOut(const fs::path& dir, off_t length) {
  fs::create_directories(dir);
  karv::SettingsTable t;
  karv::PutDefaults(t);
  WriteFile(dir / "ZMR.CNF", karv::WriteSettingsText(t));
  WriteFile(dir / "ZMR.EXE", "program");
  const int fd = ::open((dir / "MORETAX.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string records(10176, ' ');
  if (::pwrite(fd, records.data(), records.size(), 0) < 0 ||
      ::pwrite(fd, "END", 3, length - 3) < 0 || ::close(fd) != 0) {
    std::perror("MORETAX.DAT");
    std::exit(1);
  }
}

struct Row {
  double ms;
  long peakKb;
};

Row Measure(const char* self, const fs::path& dir, bool save, int runs) {
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(self, self, save ? "--save" : "--start", dir.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run in %s failed\n", dir.c_str());
      std::exit(1);
    }
    peak = std::max(peak, usage.ru_maxrss);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::string(argv[1]) == "--start" || std::string(argv[1]) == "--save"))
    return Start(argv[2], std::string(argv[1]) == "--save");
  const char* base = std::getenv("KARV_BENCH_DIR");
  const char* runsText = std::getenv("KARV_BENCH_RUNS");
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : 5;
  const fs::path root =
      fs::path(base ? base : "/tmp") / ("karv-startup-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    off_t length;
  } cases[] = {{"MORETAX.DAT 10 KB", 10 * 1024}, {"MORETAX.DAT 2 GB sparse", off_t{2} << 30}};
  std::printf("%-26s %12s %12s %16s %12s\n", "", "start ms", "peak KB", "start+save ms", "peak KB");
  for (const Case& c : cases) {
    const fs::path dir = root / c.name;
    LayOut(dir, c.length);
    const Row start = Measure(argv[0], dir, false, runs);
    const Row save = Measure(argv[0], dir, true, runs);
    std::printf("%-26s %12.1f %12ld %16.1f %12ld\n", c.name, start.ms, start.peakKb, save.ms,
                save.peakKb);
    if (fs::file_size(dir / "MORETAX.DAT") != uint64_t(c.length)) {
      std::fprintf(stderr, "%s: the save changed the file's length\n", c.name);
      return 1;
    }
  }
  fs::remove_all(root);
  return 0;
}
