// karvpdf: a captured printer stream (LPT1.PRN) as a PDF, or as plain text pages.
//
//   karvpdf [--paper letter|a4] IN OUT.pdf   IN drawn as the printer would print it
//   karvpdf --text IN                         IN's pages as text on standard output
//
// IN "-" is standard input; OUT "-" is standard output; OUT a folder (or a path ending
// in "/") gets the next numbered print-NNNN.pdf, as a "pdf:" printer port's jobs do. OUT
// takes its name only when complete; an old OUT stays on failure. Exit status: 0 done, 64 a wrong
// command line, 66 IN cannot be read, 69 the font or the PDF library cannot be used, 73 OUT cannot
// be written; --help and --version answer on stdout with 0.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/suite/command_line.h"
#include "platform/text/failure_reason.h"
#include "common/pdf/pdf_file.h"
#include "common/pdf/text_pages.h"
#include "platform/pending_files.h"

namespace {

constexpr int kUsage = 64, kNoInput = 66, kUnavailable = 69, kCannotCreate = 73;

constexpr char kUsageText[] =
    "usage: karvpdf [--paper letter|a4] IN OUT.pdf\n"
    "       karvpdf --text IN\n"
    "       karvpdf --help | --version\n"
    "IN is a captured printer stream such as LPT1.PRN; - reads standard input and\n"
    "OUT - writes standard output. Pages are US Letter unless --paper a4.\n"
    "exit status: 0 done, 64 usage, 66 IN unreadable, 69 font or PDF library\n"
    "unusable, 73 OUT not written\n";

int Usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

int Fail(int status, const std::string& what) {
  std::fprintf(stderr, "karvpdf: %s\n", what.c_str());
  return status;
}

// The whole file; false with errno set when it cannot be read.
bool ReadAll(const std::string& name, std::string* bytes) {
  const int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  const int err = errno;
  if (fd != 0) close(fd);
  errno = err;
  return n == 0;
}

bool WriteStdout(const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         std::fflush(stdout) == 0;
}

struct Command {
  bool text = false;
  karv::pdf::Paper paper = karv::pdf::Paper::Letter;
  std::vector<std::string> files;
};

bool Parse(int argc, char** argv, Command* c) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--text") {
      c->text = true;
    } else if (arg == "--paper" && i + 1 < argc) {
      if (!karv::pdf::PaperFromName(argv[++i], &c->paper)) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      c->files.push_back(arg);
    }
  }
  return c->files.size() == (c->text ? 1u : 2u);
}

// Ended by a signal while writing (a printer port's job abandoned, Ctrl+C): the
// temporary file goes, then the signal ends the program as it would have.
void EndOnSignal(int sig) {
  karv::RemovePendingFiles();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = karv::AnswerStandardOption(argc, argv, "karvpdf", kUsageText))
    return *answered;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, EndOnSignal);
  Command command;
  if (!Parse(argc, argv, &command)) return Usage();
  const std::string& in = command.files[0];
  std::string stream;
  if (!ReadAll(in, &stream)) {
    return Fail(kNoInput, in + ": " + karv::FailureReasonOfErrno(errno));
  }
  const auto pages = karv::pdf::ReadPrinterStream(stream);
  if (command.text) {
    return WriteStdout(karv::pdf::PagesAsText(pages)) ? 0 : Fail(kCannotCreate, "standard output");
  }

  const std::string& out = command.files[1];
  std::string pdf, error;
  if (!karv::pdf::RenderPdf(pages, command.paper, &pdf, &error)) return Fail(kUnavailable, error);
  if (out == "-") return WriteStdout(pdf) ? 0 : Fail(kCannotCreate, "standard output");
  return karv::pdf::WritePdf(out, pdf, &error) ? 0 : Fail(kCannotCreate, error);
}
