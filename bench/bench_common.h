// What the benchmarks that race a peer program share: the inputs (random bytes,
// English-like text, fixed-width business records, each the same for the same size)
// and child processes timed by the wall clock with their peak memory.
#pragma once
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

namespace karv::bench {

namespace fs = std::filesystem;

// --- Inputs ---------------------------------------------------------------------------

inline std::string RandomInput(size_t n) {
  // The fixed seed is what makes the bytes repeat: the standard fixes this generator's sequence,
  // so a size gives the same input in every run.
  std::mt19937_64 rng(42);
  std::string s(n, '\0');
  // Eight bytes come from one draw, and a tail shorter than eight keeps its zeros: with n = 20,
  // bytes 0 to 15 are random and 16 to 19 stay '\0'.
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t v = rng();
    for (int b = 0; b < 8; ++b) s[i + b] = static_cast<char>(v >> (8 * b));
  }
  return s;
}

// Words drawn with a Zipf-like weight, sentences and paragraphs.
inline std::string TextInput(size_t n) {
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
  // The word at index i weighs 1/(i+1), so "the" is drawn about twice as often as "of" and three
  // times as often as "and". The order of kWords therefore shapes the text.
  for (size_t i = 0; i < kCount; ++i) weights[i] = 1.0 / static_cast<double>(i + 1);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::string s;
  // The last pass can overshoot n by a word and its punctuation, at most 9 + 6 bytes here; the
  // slack spares a reallocation of the whole string.
  s.reserve(n + 64);
  bool capital = true;
  while (s.size() < n) {
    std::string w = kWords[pick(rng)];
    // Plain ASCII arithmetic, which relies on every entry of kWords starting with a lower-case
    // letter.
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    s += w;
    capital = false;
    // Out of 100: 0 ends a paragraph, 1 to 7 end a sentence, 8 to 13 put a comma, and the rest a
    // plain space.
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
inline std::string RecordsInput(size_t n) {
  static const char* kNames[] = {"SMITH & SONS",        "ACME SUPPLY CO", "NORTHWIND TRADERS",
                                 "BLUE RIVER FARMS",    "J. MARTINEZ",    "OAK STREET DELI",
                                 "GREENFIELD HARDWARE", "PARKSIDE DENTAL"};
  static const char* kCities[] = {"SPRINGFIELD", "RIVERTON", "LAKEWOOD", "FAIRVIEW", "GEORGETOWN"};
  std::mt19937 rng(11);
  auto Below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  std::string s;
  s.reserve(n + 128);
  // The widths add up to 6+24+30+16+8+10+8+20 = 122 characters. From i = 900000 the number takes
  // seven digits and the record 123, which still fits the 128 and the closing zero.
  char rec[129];
  for (unsigned i = 0; s.size() < n; ++i) {
    std::snprintf(rec, sizeof rec, "%06u%-24s%-30s%-16s%02u/%02u/%02u%010u%08u%-20s", 100000 + i,
                  kNames[rng() % std::size(kNames)], i % 3 ? "" : "1200 MAIN STREET",
                  kCities[rng() % std::size(kCities)], 1 + Below(12), 1 + Below(28), 90 + Below(10),
                  Below(500000), Below(100) * 25, rng() % 4 ? "" : "PAID IN FULL");
    std::string r(rec);
    // Spaces fill the record to exactly 128 bytes, so that fields recur at a fixed distance.
    r.resize(128, ' ');
    s += r;
  }
  s.resize(n);
  return s;
}

inline const struct {
  const char* name;
  std::string (*make)(size_t);
} kInputs[] = {{"random", RandomInput}, {"text", TextInput}, {"records", RecordsInput}};

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares in blocks of 64 KiB. A difference in length shows as unequal counts: with 65536 and
// 65537 bytes the first blocks match, then 0 stands against 1 and the answer is false.
inline bool SameFiles(const fs::path& a, const fs::path& b) {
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
  // Starts as false, so that a Run returned early counts as failed.
  bool ok = false;
};

// Starts argv with stdin and stdout redirected when given ("-": not redirected), waits
// and returns its wall time, peak memory and exit code.
inline Run SpawnAndWait(const std::vector<std::string>& argv, const std::string& in,
                        const std::string& out, int* exitCode) {
  // Taken before the fork, so the time covers fork and exec as well as the program's own work.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (in != "-") {
      int fd = open(in.c_str(), O_RDONLY);
      // _exit leaves the stdio buffers copied from the parent unflushed; exit would write their
      // contents a second time.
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
    // Reached when execvp fails, since on success it does not return.
    _exit(127);
  }
  Run r;
  int wstatus = 0;
  struct rusage ru {};
  *exitCode = -1;
  // wait4 gives the usage of this one child together with the descendants it has waited for, so a
  // program run through sh is counted too. A child ended by a signal has no exit code and leaves
  // -1.
  if (pid > 0 && wait4(pid, &wstatus, 0, &ru) == pid) {
    *exitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Linux gives ru_maxrss in KiB.
    r.peakKb = ru.ru_maxrss;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// A child's peak memory counts what it had before its exec, the pages of the process
// that forked it. So each coder starts from a fresh small copy of this program
// ("--measure RESULT IN OUT ARGV...", see main), and both coders carry the same
// baseline of about 2 MiB. okExits: exit codes that mean success.
inline Run RunChild(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out,
                    std::vector<int> okExits = {0}) {
  // A writable array, because mkstemp puts the chosen name in place of the X's.
  char result[] = "/tmp/karv-lzw-measure-XXXXXX";
  int fd = mkstemp(result);
  if (fd < 0) return {};
  close(fd);
  // Since the copy is this same executable, a program that calls RunChild must pass "--measure" on
  // to MeasureMain in its main.
  std::vector<std::string> measure = {"/proc/self/exe", "--measure", result,
                                      in.empty() ? "-" : in.string(),
                                      out.empty() ? "-" : out.string()};
  measure.insert(measure.end(), argv.begin(), argv.end());
  int outerExit = -1, exitCode = -1;
  // The outer run's own time and memory are dropped; the figures that count come through the
  // result file.
  SpawnAndWait(measure, "-", "-", &outerExit);
  Run r;
  std::ifstream got(result);
  // With nothing to read, exitCode keeps its -1, which is not among the default okExits.
  got >> r.seconds >> r.peakKb >> exitCode;
  unlink(result);
  r.ok = outerExit == 0 && std::count(okExits.begin(), okExits.end(), exitCode) > 0;
  return r;
}

// Expects argv[2] as the result file, argv[3] and argv[4] as input and output or "-", and the
// command from argv[5] on; the caller must have checked that argc is above 5.
inline int MeasureMain(int argc, char** argv) {
  std::vector<std::string> command(argv + 5, argv + argc);
  int exitCode = -1;
  Run r = SpawnAndWait(command, argv[3], argv[4], &exitCode);
  std::ofstream result(argv[2]);
  result << r.seconds << ' ' << r.peakKb << ' ' << exitCode << '\n';
  return result ? 0 : 1;
}

// --- Figures ---------------------------------------------------------------------------

inline double Median(std::vector<double> v) {
  // Sorts its own copy, so the caller's pairs stay in order. The list must not be empty: {3, 1, 2}
  // gives 2 and {1, 2, 3, 4} gives 2.5.
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Returns the first line without its newline, or an empty string when the file can't be opened.
inline std::string Slurp(const char* path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

inline void PrintMachine(const char* when) {
  std::string model;
  std::ifstream cpu("/proc/cpuinfo");
  // Stops at the first "model name", as the entry repeats for further CPUs; where there is none
  // the model stays empty.
  for (std::string line; model.empty() && std::getline(cpu, line);)
    if (line.rfind("model name", 0) == 0) model = line.substr(line.find(':') + 2);
  std::printf("machine %s: %ld CPUs (%s), load average %s\n", when, sysconf(_SC_NPROCESSORS_ONLN),
              model.c_str(), Slurp("/proc/loadavg").c_str());
}

// Unset, non-numeric and "0" all give the default, so zero can't be chosen; "12x" reads as 12.
inline size_t Setting(const char* name, size_t otherwise) {
  const char* v = std::getenv(name);
  size_t n = v ? std::strtoul(v, nullptr, 10) : 0;
  return n ? n : otherwise;
}

}  // namespace karv::bench
