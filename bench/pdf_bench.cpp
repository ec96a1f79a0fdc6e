// karvpdf beside the tools a user would otherwise turn a printout into a PDF with:
// cups-filters' texttopdf and enscript piped into ghostscript's ps2pdf, at 5, 50 and 500
// pages, each program a fresh process, in the same run. Each round runs all three in a
// rotating order; the table gives the median time, the size of the PDF, and the median
// of each round's ratio karvpdf / peer.
//
// The stream is an invoice-like printout: boxes drawn with the line characters, a
// condensed line among normal ones, the pound sign. The peers get the same pages as
// UTF-8 text (karvpdf --text), which they draw in one pitch; enscript knows no UTF-8
// and draws the box characters as Latin-1 bytes.
//
//   pdf_bench [ROUNDS]     (default 9)
// KARV_BENCH_KARVPDF_BEFORE names another build's karvpdf to run beside them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  std::string command;  // a shell command line: %IN% and %OUT% are replaced
  bool text;            // takes the UTF-8 text, not the printer stream
};

std::string Page(int n) {
  char line[160];
  std::string page = "\x12";
  std::snprintf(line, sizeof line, "%*s", 50, ("INVOICE LIST PAGE " + std::to_string(n)).c_str());
  page += line;
  page += "\r\n\xC9" + std::string(78, '\xCD') + "\xBB\r\n";
  unsigned seed = static_cast<unsigned>(n) * 2654435761u;
  for (int i = 0; i < 56; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (i % 8 == 0) {
      std::snprintf(line, sizeof line, "\x0f%-6d CONDENSED DETAIL LINE %s\x12\r\n", i,
                    std::string(90, 'x').c_str());
    } else {
      std::snprintf(line, sizeof line, "\xBA%5d ITEM %-20s %10.2f %8u  \x9C%25s\xBA\r\n", i,
                    ("WIDGET-" + std::to_string(seed % 999)).c_str(), (seed >> 8) % 100000 / 100.0,
                    seed % 97, "");
    }
    page += line;
  }
  page += "\xC8" + std::string(78, '\xCD') + "\xBC\r\n\x0c";
  return page;
}

double Run(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return seconds;
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (size_t at; (at = s.find(what)) != std::string::npos;) s.replace(at, what.size(), with);
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool Installed(const char* file) {
  return access(file, X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const fs::path dir = fs::temp_directory_path() / ("pdf_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string karvpdf = KARV_PDF_BENCH_KARVPDF;

  std::vector<Program> programs = {{"karvpdf", "'" + karvpdf + "' %IN% %OUT%", false}};
  // Another build's karvpdf beside this one, for a before and after.
  if (const char* other = std::getenv("KARV_BENCH_KARVPDF_BEFORE"))
    programs.push_back({"karvpdf before", "'" + std::string(other) + "' %IN% %OUT%", false});
  const char* texttopdf = "/usr/lib/cups/filter/texttopdf";
  if (Installed(texttopdf))
    programs.push_back(
        {"texttopdf",
         std::string("CONTENT_TYPE=text/plain ") + texttopdf + " 1 bench bench 1 '' %IN% > %OUT%",
         true});
  else
    std::printf("texttopdf is not installed (Debian package cups-filters): left out\n");
  if (Installed("/usr/bin/enscript") && Installed("/usr/bin/ps2pdf"))
    programs.push_back({"enscript|ps2pdf", "enscript -q -B -p - %IN% | ps2pdf - %OUT%", true});
  else
    std::printf("enscript or ps2pdf is not installed (enscript, ghostscript): left out\n");

  std::printf(
      "%d rounds; time in seconds (median), PDF size in bytes; ratio = karvpdf / peer, "
      "median of the rounds' ratios\n\n",
      rounds);
  std::printf("%6s", "pages");
  for (const Program& p : programs) {
    std::printf(" | %16s %9s", p.name, "size");
    if (&p != &programs[0]) std::printf(" %6s", "ratio");
  }
  std::printf("\n");

  for (int pages : {5, 50, 500}) {
    const fs::path stream = dir / ("job" + std::to_string(pages) + ".prn");
    const fs::path text = dir / ("job" + std::to_string(pages) + ".txt");
    {
      std::ofstream out(stream, std::ios::binary);
      for (int n = 0; n < pages; ++n) out << Page(n);
    }
    Run("'" + karvpdf + "' --text '" + stream.string() + "' > '" + text.string() + "'");
    std::vector<std::vector<double>> times(programs.size());
    for (int round = 0; round < rounds + 1; ++round) {
      for (size_t k = 0; k < programs.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(round)) % programs.size();
        const Program& p = programs[i];
        const fs::path out = dir / (std::to_string(i) + ".pdf");
        const double t =
            Run(Replace(Replace(p.command, "%IN%", "'" + (p.text ? text : stream).string() + "'"),
                        "%OUT%", "'" + out.string() + "'"));
        if (round > 0) times[i].push_back(t);  // the first round warms the caches
      }
    }
    std::printf("%6d", pages);
    for (size_t i = 0; i < programs.size(); ++i) {
      const auto size = fs::file_size(dir / (std::to_string(i) + ".pdf"));
      std::printf(" | %16.4f %9ju", Median(times[i]), static_cast<uintmax_t>(size));
      if (i > 0) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) ratios.push_back(times[0][r] / times[i][r]);
        std::printf(" %6.2f", Median(ratios));
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  fs::remove_all(dir);
}
