// The backup codec against ncompress (compress/uncompress, the same family of LZW
// coder) on the same inputs in the same run: 64 MiB each of random bytes, English-like
// text and fixed-length business records. Both run as programs on files (ours through
// tools/karvlzw), timed by the wall clock, with the peak memory of the child process
// from wait4. Peak memory is also taken for 1 MiB and 256 MiB inputs: it must not grow
// with the input.
//
// Settings: KARV_LZW   the karvlzw program (default: ../tools/karvlzw beside this one)
//           KARV_BENCH_DIR  where the inputs go (default /dev/shm, so that the disk is
//                      not what is measured)
//           KARV_BENCH_MIB  size of the three inputs (default 64)
#include <benchmark/benchmark.h>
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
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// --- Inputs ---------------------------------------------------------------------------

std::string RandomInput(size_t n) {
  std::mt19937_64 rng(42);
  std::string s(n, '\0');
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t v = rng();
    for (int b = 0; b < 8; ++b) s[i + b] = static_cast<char>(v >> (8 * b));
  }
  return s;
}

// Words drawn with a Zipf-like weight, sentences and paragraphs.
std::string TextInput(size_t n) {
  static const char* kWords[] = {
      "the",       "of",       "and",     "to",       "a",         "in",       "is",
      "that",      "for",      "it",      "as",       "was",       "with",     "be",
      "by",        "on",       "not",     "he",       "this",      "are",      "or",
      "his",       "from",     "at",      "which",    "but",       "have",     "an",
      "had",       "they",     "you",     "were",     "their",     "one",      "all",
      "we",        "can",      "her",     "has",      "there",     "been",     "if",
      "more",      "when",     "will",    "would",    "who",       "so",       "no",
      "invoice",   "customer", "account", "payment",  "delivered", "ordered",  "quantity",
      "price",     "total",    "balance", "shipping", "warehouse", "supplier", "received",
      "monday",    "december", "office",  "business", "quarterly", "discount", "returned",
      "records",   "terms",    "net",     "thirty",   "days",      "company",  "manager",
      "telephone", "address",  "street",  "city",     "service",   "product",  "number"};
  constexpr size_t kCount = std::size(kWords);
  std::mt19937 rng(7);
  std::vector<double> weights(kCount);
  for (size_t i = 0; i < kCount; ++i) weights[i] = 1.0 / static_cast<double>(i + 1);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::string s;
  s.reserve(n + 64);
  bool capital = true;
  while (s.size() < n) {
    std::string w = kWords[pick(rng)];
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    s += w;
    capital = false;
    unsigned r = rng() % 100;
    if (r < 8) {
      s += ". ";
      capital = true;
      if (r < 1) s += "\r\n\r\n";
    } else if (r < 14) {
      s += ", ";
    } else {
      s += ' ';
    }
  }
  s.resize(n);
  return s;
}

// 128-byte customer and invoice records, fields padded with spaces or zeros.
std::string RecordsInput(size_t n) {
  static const char* kNames[] = {"SMITH & SONS",        "ACME SUPPLY CO", "NORTHWIND TRADERS",
                                 "BLUE RIVER FARMS",    "J. MARTINEZ",    "OAK STREET DELI",
                                 "GREENFIELD HARDWARE", "PARKSIDE DENTAL"};
  static const char* kCities[] = {"SPRINGFIELD", "RIVERTON", "LAKEWOOD", "FAIRVIEW", "GEORGETOWN"};
  std::mt19937 rng(11);
  auto Below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  std::string s;
  s.reserve(n + 128);
  char rec[129];
  for (unsigned i = 0; s.size() < n; ++i) {
    std::snprintf(rec, sizeof rec, "%06u%-24s%-30s%-16s%02u/%02u/%02u%010u%08u%-20s", 100000 + i,
                  kNames[rng() % std::size(kNames)], i % 3 ? "" : "1200 MAIN STREET",
                  kCities[rng() % std::size(kCities)], 1 + Below(12), 1 + Below(28), 90 + Below(10),
                  Below(500000), Below(100) * 25, rng() % 4 ? "" : "PAID IN FULL");
    std::string r(rec);
    r.resize(128, ' ');
    s += r;
  }
  s.resize(n);
  return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool SameFiles(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 16), by(1 << 16);
  for (;;) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (!std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
  }
}

// --- Child processes ------------------------------------------------------------------

struct Run {
  double seconds = 0;
  long peakKb = 0;
  int exitCode = -1;
  bool ok = false;
};

// Starts argv with stdin and stdout redirected when given ("-": not redirected), waits
// and returns its wall time, peak memory and exit code.
Run SpawnAndWait(const std::vector<std::string>& argv, const std::string& in,
                 const std::string& out) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (in != "-") {
      int fd = open(in.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
    }
    if (out != "-") {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Run r;
  int wstatus = 0;
  struct rusage ru {};
  if (pid > 0 && wait4(pid, &wstatus, 0, &ru) == pid) {
    r.exitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.ok = r.exitCode == 0;
    r.peakKb = ru.ru_maxrss;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// A child's peak memory counts what it had before its exec, the pages of the process
// that forked it. So the benchmark starts each coder from a fresh small copy of itself
// ("--measure RESULT IN OUT ARGV...", see main), and both coders carry the same
// baseline of about 2 MiB.
Run RunChild(const std::vector<std::string>& argv, const fs::path& in = {},
             const fs::path& out = {}) {
  char result[] = "/tmp/karv-lzw-measure-XXXXXX";
  int fd = mkstemp(result);
  if (fd < 0) return {};
  close(fd);
  std::vector<std::string> measure = {"/proc/self/exe", "--measure", result,
                                      in.empty() ? "-" : in.string(),
                                      out.empty() ? "-" : out.string()};
  measure.insert(measure.end(), argv.begin(), argv.end());
  Run outer = SpawnAndWait(measure, "-", "-");
  Run r;
  std::ifstream got(result);
  got >> r.seconds >> r.peakKb >> r.exitCode;
  unlink(result);
  r.ok = outer.ok && r.exitCode == 0;
  return r;
}

int MeasureMain(int argc, char** argv) {
  std::vector<std::string> command(argv + 5, argv + argc);
  Run r = SpawnAndWait(command, argv[3], argv[4]);
  std::ofstream result(argv[2]);
  result << r.seconds << ' ' << r.peakKb << ' ' << r.exitCode << '\n';
  return result ? 0 : 1;
}

struct Coder {
  std::string name;
  // Command lines for compressing IN into OUT and expanding OUT into BACK.
  std::vector<std::string> (*compress)(const std::string& tool, const fs::path&, const fs::path&);
  std::vector<std::string> (*expand)(const std::string& tool, const fs::path&, const fs::path&);
  bool usesPipes;  // reads stdin and writes stdout
};

const Coder kCoders[] = {
    {"karvlzw",
     [](const std::string& tool, const fs::path& in, const fs::path& out) {
       return std::vector<std::string>{tool, "compress", in.string(), out.string()};
     },
     [](const std::string& tool, const fs::path& in, const fs::path& out) {
       return std::vector<std::string>{tool, "expand", in.string(), out.string()};
     },
     false},
    {"ncompress",  // its default: up to 16-bit codes
     [](const std::string&, const fs::path&, const fs::path&) {
       return std::vector<std::string>{"compress", "-c"};
     },
     [](const std::string&, const fs::path&, const fs::path&) {
       return std::vector<std::string>{"compress", "-d", "-c"};
     },
     true},
    {"ncompress-b14",  // the same largest code width as ours
     [](const std::string&, const fs::path&, const fs::path&) {
       return std::vector<std::string>{"compress", "-c", "-b14"};
     },
     [](const std::string&, const fs::path&, const fs::path&) {
       return std::vector<std::string>{"compress", "-d", "-c"};
     },
     true},
};

Run Compress(const Coder& c, const std::string& tool, const fs::path& in, const fs::path& out) {
  auto argv = c.compress(tool, in, out);
  if (!c.usesPipes) return RunChild(argv);
  Run r = RunChild(argv, in, out);
  if (r.exitCode == 2) r.ok = true;  // ncompress: written, but larger than the input
  return r;
}

Run Expand(const Coder& c, const std::string& tool, const fs::path& in, const fs::path& out) {
  auto argv = c.expand(tool, in, out);
  return c.usesPipes ? RunChild(argv, in, out) : RunChild(argv);
}

// --- Results --------------------------------------------------------------------------

struct Figures {
  double compressMBs = 0, expandMBs = 0;
  uint64_t packed = 0, size = 0;
  long peakKb = 0;
  bool roundTrip = false;
};

struct Bench {
  std::string tool;
  fs::path dir;
  std::map<std::string, Figures> figures;  // "coder/input"
};

void RegisterSpeed(Bench& bench, const Coder& coder, const std::string& input,
                   const fs::path& file) {
  std::string key = coder.name + "/" + input;
  benchmark::RegisterBenchmark(
      ("compress/" + key).c_str(),
      [&bench, &coder, key, file](benchmark::State& state) {
        fs::path out =
            bench.dir / (key.substr(0, key.find('/')) + "-" + file.filename().string() + ".z");
        Run r;
        double best = 1e30;  // the fastest run: the one least disturbed by the machine
        for (auto _ : state) {
          r = Compress(coder, bench.tool, file, out);
          best = std::min(best, r.seconds);
          if (!r.ok) state.SkipWithError("compressor failed");
          state.SetIterationTime(r.seconds);
        }
        uint64_t size = fs::file_size(file);
        Figures& f = bench.figures[key];
        f.size = size;
        f.packed = fs::file_size(out);
        f.compressMBs = static_cast<double>(size) / 1e6 / best;
        f.peakKb = std::max(f.peakKb, r.peakKb);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
        state.counters["packed_%"] =
            100.0 * static_cast<double>(f.packed) / static_cast<double>(size);
        state.counters["peak_MiB"] = static_cast<double>(r.peakKb) / 1024;
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark(
      ("expand/" + key).c_str(),
      [&bench, &coder, key, file](benchmark::State& state) {
        std::string stem = key.substr(0, key.find('/')) + "-" + file.filename().string();
        fs::path packed = bench.dir / (stem + ".z"), back = bench.dir / (stem + ".back");
        Run r;
        double best = 1e30;  // the fastest run: the one least disturbed by the machine
        for (auto _ : state) {
          r = Expand(coder, bench.tool, packed, back);
          best = std::min(best, r.seconds);
          if (!r.ok) state.SkipWithError("expander failed");
          state.SetIterationTime(r.seconds);
        }
        uint64_t size = fs::file_size(file);
        Figures& f = bench.figures[key];
        f.expandMBs = static_cast<double>(size) / 1e6 / best;
        f.peakKb = std::max(f.peakKb, r.peakKb);
        f.roundTrip = SameFiles(file, back);
        if (!f.roundTrip) state.SkipWithError("expanded bytes differ from the input");
        fs::remove(back);
        fs::remove(packed);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
        state.counters["peak_MiB"] = static_cast<double>(r.peakKb) / 1024;
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
}

void PrintSummary(const Bench& bench, const std::vector<std::string>& inputs) {
  std::printf("\nfastest of 5 runs each\n%-8s %-14s %12s %12s %9s %12s\n", "input", "coder",
              "compress MB/s", "expand MB/s", "packed %", "peak MiB");
  for (const std::string& input : inputs) {
    for (const Coder& c : kCoders) {
      auto it = bench.figures.find(c.name + "/" + input);
      if (it == bench.figures.end()) continue;
      const Figures& f = it->second;
      std::printf("%-8s %-14s %12.1f %12.1f %9.2f %12.1f%s\n", input.c_str(), c.name.c_str(),
                  f.compressMBs, f.expandMBs,
                  f.size ? 100.0 * static_cast<double>(f.packed) / static_cast<double>(f.size) : 0,
                  static_cast<double>(f.peakKb) / 1024, f.roundTrip ? "" : "  (round trip FAILED)");
    }
  }
  std::printf("\nours / ncompress (speed above 1: ours faster; size above 1: ours larger)\n");
  for (const std::string& input : inputs) {
    for (const char* peer : {"ncompress", "ncompress-b14"}) {
      auto a = bench.figures.find("karvlzw/" + input);
      auto b = bench.figures.find(std::string(peer) + "/" + input);
      if (a == bench.figures.end() || b == bench.figures.end()) continue;
      std::printf("%-8s vs %-14s compress speed %.2f  expand speed %.2f  size %.3f\n",
                  input.c_str(), peer, a->second.compressMBs / b->second.compressMBs,
                  a->second.expandMBs / b->second.expandMBs,
                  static_cast<double>(a->second.packed) / static_cast<double>(b->second.packed));
    }
  }
}

// Peak memory of compressing and expanding 1 MiB and 256 MiB of text.
void PrintMemory(const Bench& bench) {
  std::printf("\npeak memory (MiB of the child process), compress / expand\n");
  for (size_t mib : {size_t{1}, size_t{256}}) {
    fs::path in = bench.dir / ("mem-" + std::to_string(mib) + ".txt");
    WriteFile(in, TextInput(mib << 20));
    std::printf("%4zu MiB input:", mib);
    for (const Coder& c : kCoders) {
      fs::path packed = bench.dir / "mem.z", back = bench.dir / "mem.back";
      Run rc = Compress(c, bench.tool, in, packed);
      Run re = Expand(c, bench.tool, packed, back);
      bool same = rc.ok && re.ok && SameFiles(in, back);
      std::printf("  %s %.1f / %.1f%s", c.name.c_str(), static_cast<double>(rc.peakKb) / 1024,
                  static_cast<double>(re.peakKb) / 1024, same ? "" : " (FAILED)");
      fs::remove(packed);
      fs::remove(back);
    }
    std::printf("\n");
    fs::remove(in);
  }
}

std::string FindTool() {
  if (const char* env = std::getenv("KARV_LZW")) return env;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "tools" / "karvlzw").string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 5 && std::string(argv[1]) == "--measure") return MeasureMain(argc, argv);
  benchmark::Initialize(&argc, argv);
  Bench bench;
  bench.tool = FindTool();
  if (!fs::exists(bench.tool)) {
    std::fprintf(stderr, "lzw_bench: %s not found (build karvlzw or set KARV_LZW)\n",
                 bench.tool.c_str());
    return 1;
  }
  if (!RunChild({"sh", "-c", "command -v compress >/dev/null"}).ok) {
    std::fprintf(stderr, "lzw_bench: ncompress is missing (apt-get install ncompress)\n");
    return 1;
  }
  const char* dirEnv = std::getenv("KARV_BENCH_DIR");
  fs::path base =
      dirEnv ? dirEnv
             : (fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().c_str());
  std::string tmpl = (base / "karv-lzw-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  bench.dir = tmpl;
  size_t mib =
      std::getenv("KARV_BENCH_MIB") ? std::strtoul(std::getenv("KARV_BENCH_MIB"), nullptr, 10) : 64;
  size_t size = mib << 20;

  const std::vector<std::string> inputs = {"random", "text", "records"};
  WriteFile(bench.dir / "random", RandomInput(size));
  WriteFile(bench.dir / "text", TextInput(size));
  WriteFile(bench.dir / "records", RecordsInput(size));
  for (const std::string& input : inputs)
    for (const Coder& c : kCoders) RegisterSpeed(bench, c, input, bench.dir / input);

  benchmark::RunSpecifiedBenchmarks();
  PrintSummary(bench, inputs);
  PrintMemory(bench);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench.dir, ec);
  return 0;
}
