// The cost of keeping versions: a settings save (MORETAX.DAT and ZMR.CNF) and an
// inventory save, each with the history on and off, in the same run. Every save
// changes the file, so that each one with the history on keeps a version and prunes
// the history (20 versions a file, as by default); the history is steady after the
// first 20 saves. Run with --benchmark_repetitions to compare medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/history.h"
#include "common/records/inventory_file.h"
#include "common/suite/settings_entries.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "reconfig/store.h"

namespace karv {
namespace {

namespace fs = std::filesystem;

// A scratch business folder, the current directory while it lives.
struct Scratch {
  Scratch() {
    std::string name = (fs::temp_directory_path() / "karv-history-bench.XXXXXX").string();
    path = ::mkdtemp(name.data());
    previous = fs::current_path();
    fs::current_path(path);
  }
  ~Scratch() {
    fs::current_path(previous);
    fs::remove_all(path);
  }
  fs::path path, previous;
};

HistoryLimits Limits(bool on) {
  HistoryLimits limits;
  limits.keep = on;
  return limits;
}

void SettingsSave(benchmark::State& state) {
  Scratch scratch;
  FakeMachine fm;
  Reconfig rc(fm.machine);
  rc.History = VersionHistory(fm.clock, Limits(state.range(0) != 0));
  LoadSettings(rc);
  int n = 0;
  for (auto _ : state) {
    rc.Settings[kSecondaryTaxNameEntry] = "TAX " + std::to_string(n);
    rc.TaxCodes[0].name[0] = static_cast<char>('A' + n % 26);
    fm.clock.now.second = n % 60;
    fm.clock.now.minute = (n / 60) % 60;
    ++n;
    if (!SaveSettings(rc)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(SettingsSave)->ArgName("history")->Arg(0)->Arg(1)->UseRealTime();

void InventorySave(benchmark::State& state) {
  Scratch scratch;
  FakeClock clock;
  VersionHistory history(clock, Limits(state.range(0) != 0));
  InventoryTable table;
  for (int e = 1; e <= 300; ++e) table.SetDescription(e, "ARTICLE " + std::to_string(e));
  int n = 0;
  for (auto _ : state) {
    table.SetDescription(1, "FIRST " + std::to_string(n));
    clock.now.second = n % 60;
    clock.now.minute = (n / 60) % 60;
    ++n;
    if (SaveInventory(table, kInventoryFile, &history) != 0) state.SkipWithError("the save failed");
  }
}
BENCHMARK(InventorySave)->ArgName("history")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace karv

BENCHMARK_MAIN();
