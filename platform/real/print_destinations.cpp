#include "platform/real/print_destinations.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files/folder_entry.h"
#include "platform/status.h"
#include "platform/text/failure_reason.h"
#include "platform/pdf/pdf_target.h"
#include "platform/real/command_words.h"

extern char** environ;

namespace karv {

namespace {

using printer_status::kBroken;
using printer_status::kReady;

std::string Reason(const std::string& what, int err) {
  return what + ": " + FailureReasonOfErrno(err);
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Whether posix_spawnp would find the program.
bool FoundOnPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/bin:/usr/bin";
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = end > start ? path.substr(start, end - start) : ".";
    if (IsExecutableFile(dir + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

// Whether a file can be opened for appending, without creating it.
bool CanAppend(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
  const auto dir = std::filesystem::path(path).parent_path();
  const std::string d = dir.empty() ? "." : dir.string();
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(d.c_str(), W_OK | X_OK) == 0;
}

// The BIOS status byte from the port's status register as LPGETSTATUS gives it: the
// BIOS inverts the acknowledge and error lines and keeps the top five bits.
uint8_t StatusOfDevice(int fd) {
  int reg = 0;
  if (ioctl(fd, LPGETSTATUS, &reg) == 0) return static_cast<uint8_t>((reg ^ 0x48) & 0xF8);
  // Not a printer port (a pipe, /dev/null): writable is all it can tell.
  return (errno == ENOTTY || errno == EINVAL) ? kReady : kBroken;
}

// A write that takes what fits now: 0 when the descriptor is full.
long WriteSome(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

// A file or a device: the job is one opening of it. Non-blocking, so that a FIFO with
// no reader or a printer that is off line fails or waits without holding the program.
class OpenedDestination : public PrintDestination {
 public:
  OpenedDestination(std::string path, int flags) : path_(std::move(path)), flags_(flags) {}
  ~OpenedDestination() override { Abandon(); }

  bool Open(std::string& error) override {
    fd_ = open(path_.c_str(), flags_ | O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ < 0) error = Reason("cannot open " + path_, errno);
    return fd_ >= 0;
  }
  long Take(std::string_view bytes, std::string& error) override {
    const long n = WriteSome(fd_, bytes);
    if (n < 0) error = Reason("cannot write to " + path_, errno);
    return n;
  }
  int WaitFd() const override { return fd_; }
  void CloseInput() override {
    if (fd_ >= 0 && close(fd_) != 0) closeError_ = errno;
    fd_ = -1;
  }
  bool Finished(bool& ok, std::string& error) override {
    ok = closeError_ == 0;
    if (!ok) error = Reason("cannot write to " + path_, closeError_);
    closeError_ = 0;
    return true;
  }
  void Abandon() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 protected:
  std::string path_;
  int flags_;
  int fd_ = -1;
  int closeError_ = 0;
};

// A file appended to; in the business folder it is reached as the file layer reaches
// its files, never through a link that leads out of the folder. A job that fails takes
// its bytes back off the end of a regular file, so that the file is as it was before it
// (and a full disk has its room again); only while the file is still the one written
// and its length is exactly what this job left, so that nothing another writer added
// meanwhile is cut.
class FileDestination final : public OpenedDestination {
 public:
  explicit FileDestination(const std::string& path)
      : OpenedDestination(Absolute(path), O_APPEND | O_CREAT) {}
  uint8_t IdleStatus() override {
    FolderEntry entry;
    if (LocateEntry(path_, entry) != status::Ok) return kBroken;
    return CanAppend(path_) ? kReady : kBroken;
  }

  bool Open(std::string& error) override {
    written_ = 0;
    cutBack_ = regular_ = false;
    const int opened = OpenInFolder(path_, flags_ | O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666, fd_);
    if (opened == status::LinkOutside)
      error = "cannot open " + path_ + ": " + LastLinkRefusal();
    else if (fd_ < 0)
      error = Reason("cannot open " + path_, errno);
    if (fd_ < 0) return false;
    struct stat st {};
    regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    oldLength_ = st.st_size;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
  }
  long Take(std::string_view bytes, std::string& error) override {
    const long n = OpenedDestination::Take(bytes, error);
    if (n > 0) written_ += static_cast<size_t>(n);
    if (n < 0 && fd_ >= 0) error += CutBack(fd_);
    return n;
  }
  bool Finished(bool& ok, std::string& error) override {
    const bool failed = closeError_ != 0;
    OpenedDestination::Finished(ok, error);
    if (failed && !cutBack_) {
      // The file is closed: it is opened again, and cut only if it is the same file.
      int fd = -1;
      if (OpenInFolder(path_, O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0, fd) == status::Ok) {
        error += CutBack(fd);
        close(fd);
      }
    }
    return true;
  }
  size_t NotDelivered() override { return cutBack_ ? written_ : 0; }

 private:
  // What the failure message adds: that the file is as it was, or nothing.
  std::string CutBack(int fd) {
    struct stat st {};
    if (!regular_ || written_ == 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_dev != dev_ || st.st_ino != ino_ ||
        st.st_size != oldLength_ + static_cast<off_t>(written_))
      return "";
    if (ftruncate(fd, oldLength_) != 0) return "";
    cutBack_ = true;
    return "; the file is as it was before this job";
  }

  size_t written_ = 0;
  off_t oldLength_ = 0;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool regular_ = false, cutBack_ = false;
};

class DeviceDestination final : public OpenedDestination {
 public:
  explicit DeviceDestination(const std::string& path) : OpenedDestination(path, 0) {}
  uint8_t IdleStatus() override {
    // Non-blocking, so that the parallel-port driver answers even when the printer is off.
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kBroken;
    const uint8_t status = StatusOfDevice(fd);
    close(fd);
    return status;
  }
  uint8_t JobStatus() override { return fd_ >= 0 ? StatusOfDevice(fd_) : kReady; }
};

// A reader that went away must fail the write, not end this program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// Starts argv with its standard input reading from a pipe whose writing end comes
// back in *fd (non-blocking); its output goes to /dev/null so that it cannot write over
// the screen, its errors too unless errFd asks for the reading end of a pipe of them
// (non-blocking). Returns 0 or the error number of the failed start.
int SpawnReader(const std::vector<std::string>& args, pid_t* pid, int* fd, int* errFd = nullptr) {
  int fds[2], errs[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  if (errFd && pipe2(errs, O_CLOEXEC) != 0) {
    const int err = errno;
    close(fds[0]);
    close(fds[1]);
    return err;
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd)
    posix_spawn_file_actions_adddup2(&actions, errs[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // The child starts with default signal handling and nothing blocked, whatever this
  // program ignores or blocks while it runs.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
    sigaddset(&defaults, sig);
  }
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const int rc = posix_spawnp(pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (errFd) close(errs[1]);
  if (rc != 0) {
    close(fds[1]);
    if (errFd) close(errs[0]);
    return rc;
  }
  // Only this program's ends wait for nothing: the command writes as it always does.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fcntl(errs[0], F_SETFL, fcntl(errs[0], F_GETFL) | O_NONBLOCK);
  *fd = fds[1];
  if (errFd) {
    fcntl(errs[0], F_SETFL, fcntl(errs[0], F_GETFL) | O_NONBLOCK);
    *errFd = errs[0];
  }
  return 0;
}

// The end of a command's error output, kept while it runs: enough for its last line.
class ErrorTail {
 public:
  static constexpr size_t kKept = 4096;
  static constexpr size_t kShown = 140;  // two lines of the failure box

  // Reads what is there now, without waiting.
  void Drain(int fd) {
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text_.append(buffer, static_cast<size_t>(n));
      if (text_.size() > kKept) text_.erase(0, text_.size() - kKept);
    }
  }
  // The last line that is not blank, in plain characters (control and non-ASCII bytes
  // as blanks and '?'), cut to what the box shows; empty when there is none.
  std::string LastLine() const {
    size_t end = text_.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    const size_t start = text_.find_last_of("\r\n", end);
    std::string line = text_.substr(start == std::string::npos ? 0 : start + 1,
                                    end + 1 - (start == std::string::npos ? 0 : start + 1));
    for (char& c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u == 127) c = ' ';
      if (u >= 128) c = '?';
    }
    const size_t first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (line.size() > kShown) line.resize(kShown);
    return line;
  }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Bytes written to a pipe that its reader has not read yet.
size_t UnreadInPipe(int fd) {
  int n = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

// Whether the reading end of the pipe is closed (the reader has gone).
bool ReaderGone(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLERR);
}

// A job's program given up: SIGTERM, and SIGKILL for one that has not ended within a
// second; reaped either way.
void EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) poll(nullptr, 0, 10);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string HowItEnded(const std::string& program, int status) {
  if (WIFEXITED(status))
    return program + " exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return program + " was ended by signal " + std::to_string(WTERMSIG(status));
  return program + " ended abnormally";
}

// A print command: each job is one run of it, the job on its standard input. The bytes
// counted as sent are those it has read: the job's input is closed only once the pipe
// is empty (or its reader gone), and what is left in the pipe then is not counted.
class CommandDestination final : public PrintDestination {
 public:
  explicit CommandDestination(const std::string& line) {
    CommandWords split = SplitCommandWords(line);
    argv_ = std::move(split.words);
    setupError_ = !split.error.empty() ? split.error
                  : argv_.empty()      ? std::string("no print command is given")
                                       : std::string();
  }
  ~CommandDestination() override {
    // A job left running when the program ends goes on printing on its own.
    if (fd_ >= 0) close(fd_);
    if (errFd_ >= 0) close(errFd_);
  }

  uint8_t IdleStatus() override {
    return setupError_.empty() && FoundOnPath(argv_[0]) ? kReady : kBroken;
  }
  bool Open(std::string& error) override {
    if (!setupError_.empty()) {
      error = setupError_;
      return false;
    }
    errors_.Clear();
    unreadAtClose_ = 0;
    reaped_ = false;
    const int err = SpawnReader(argv_, &pid_, &fd_, &errFd_);
    if (err != 0) error = Reason("cannot start " + argv_[0], err);
    return err == 0;
  }
  long Take(std::string_view bytes, std::string& error) override {
    SigpipeIgnored guard;
    errors_.Drain(errFd_);
    const long n = WriteSome(fd_, bytes);
    if (n < 0) {
      error = errno == EPIPE ? argv_[0] + " stopped reading before the end of the job"
                             : Reason("cannot write to " + argv_[0], errno);
    }
    return n;
  }
  int WaitFd() const override { return fd_; }
  bool Drained() override {
    errors_.Drain(errFd_);
    // A command that ended has read all it will, even where a program it left behind
    // still holds the pipe.
    return fd_ < 0 || UnreadInPipe(fd_) == 0 || ReaderGone(fd_) || Reaped();
  }
  size_t NotDelivered() override { return fd_ >= 0 ? UnreadInPipe(fd_) : unreadAtClose_; }
  void CloseInput() override {
    if (fd_ >= 0) {
      unreadAtClose_ = UnreadInPipe(fd_);
      close(fd_);
    }
    fd_ = -1;
  }
  bool Finished(bool& ok, std::string& error) override {
    if (pid_ <= 0 && !reaped_) return ok = true;
    errors_.Drain(errFd_);
    if (!Reaped()) return false;
    reaped_ = false;
    errors_.Drain(errFd_);
    CloseErrors();
    const int status = status_;
    ok = waitError_ == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
      error = waitError_ == 0 ? HowItEnded(argv_[0], status)
                              : Reason("waiting for " + argv_[0], waitError_);
      // The command's own words say most; how it ended follows them.
      if (const std::string said = errors_.LastLine(); !said.empty())
        error = said + " (" + error + ")";
    }
    return true;
  }
  void Abandon() override {
    CloseInput();
    CloseErrors();
    reaped_ = false;
    if (pid_ <= 0) return;
    EndChild(pid_);
    pid_ = -1;
  }

 private:
  void CloseErrors() {
    if (errFd_ >= 0) close(errFd_);
    errFd_ = -1;
  }
  // Whether the command has ended; its status is kept for Finished.
  bool Reaped() {
    if (reaped_) return true;
    if (pid_ <= 0) return false;
    pid_t r;
    do {
      r = waitpid(pid_, &status_, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    waitError_ = r < 0 ? errno : 0;
    pid_ = -1;
    reaped_ = true;
    return true;
  }

  std::vector<std::string> argv_;
  std::string setupError_;
  int fd_ = -1, errFd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;  // it ended and Finished has not told it yet
  int status_ = 0, waitError_ = 0;
  size_t unreadAtClose_ = 0;
  ErrorTail errors_;
};

}  // namespace

// The renderer of "pdf:" jobs (karvpdf) by its absolute path, never looked for on PATH
// or in the business folder: the build's own in the build tree, and the installed one
// once installed, which the install writes over these bytes (a section of its own, so
// that it can find them). Not const and not file-local, so that no read of it is folded
// into the code.
extern char kPdfRenderer[4096];
[[gnu::used, gnu::section(".karv_pdf_renderer")]] char kPdfRenderer[4096] = KARV_PDF_RENDERER;

namespace {

// A PDF: each job goes to the renderer on its standard input, and the renderer writes
// the PDF into PATH, a folder (numbered files) or a file that each job replaces. The
// renderer's error line is the job's reason when it fails.
class PdfDestination final : public PrintDestination {
 public:
  PdfDestination(const std::string& path, pdf::Paper paper)
      : path_(Absolute(path)), paper_(paper) {}
  ~PdfDestination() override {
    // A job whose bytes are all sent is drawn to its end on its own.
    CloseInput();
    if (errFd_ >= 0) close(errFd_);
  }
  uint8_t IdleStatus() override {
    return pdf::CanWritePdf(path_) && IsExecutableFile(kPdfRenderer) ? kReady : kBroken;
  }
  bool Open(std::string& error) override {
    Abandon();
    errors_.clear();
    const std::vector<std::string> argv = {kPdfRenderer, "--paper",
                                           paper_ == pdf::Paper::A4 ? "a4" : "letter", "-", path_};
    const int err = SpawnReader(argv, &pid_, &fd_, &errFd_);
    if (err != 0) error = Reason("cannot start " + std::string(kPdfRenderer), err);
    return err == 0;
  }
  long Take(std::string_view bytes, std::string& error) override {
    SigpipeIgnored guard;
    const long n = WriteSome(fd_, bytes);
    if (n < 0) error = "cannot make the PDF: " + Renderer() + " stopped reading the job";
    return n;
  }
  int WaitFd() const override { return fd_; }
  void CloseInput() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool Finished(bool& ok, std::string& error) override {
    ReadErrors();
    if (pid_ <= 0) return ok = true;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    const int waitError = errno;
    pid_ = -1;
    ReadErrors();
    if (errFd_ >= 0) close(errFd_);
    errFd_ = -1;
    ok = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok)
      error = "cannot make the PDF: " +
              (r < 0 ? Reason("waiting for " + Renderer(), waitError) : Why(status));
    return true;
  }
  void Abandon() override {
    CloseInput();
    if (errFd_ >= 0) close(errFd_);
    errFd_ = -1;
    if (pid_ <= 0) return;
    EndChild(pid_);  // on SIGTERM the renderer removes the temporary file it is writing
    pid_ = -1;
  }

 private:
  static std::string Renderer() { return std::filesystem::path(kPdfRenderer).filename(); }
  // The renderer's errors so far; only the first lines are kept.
  void ReadErrors() {
    char buffer[512];
    ssize_t n;
    while (errFd_ >= 0 && (n = read(errFd_, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (errors_.size() < 4096) errors_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Its first error line without the program's name ("karvpdf: "), or how it ended.
  std::string Why(int status) const {
    std::string line = errors_.substr(0, errors_.find('\n'));
    const std::string name = Renderer() + ": ";
    if (line.starts_with(name)) line.erase(0, name.size());
    return line.empty() ? HowItEnded(Renderer(), status) : line;
  }
  std::string path_;
  pdf::Paper paper_;
  int fd_ = -1, errFd_ = -1;
  pid_t pid_ = -1;
  std::string errors_;
};

// The kinds of destination, by the prefix of their setting. A setting without a known
// prefix is the path of a file.
struct DestinationKind {
  std::string_view prefix;
  std::unique_ptr<PrintDestination> (*make)(const std::string& rest);
};

template <typename D>
std::unique_ptr<PrintDestination> Make(const std::string& rest) {
  return std::make_unique<D>(rest);
}

template <pdf::Paper paper>
std::unique_ptr<PrintDestination> MakePdf(const std::string& path) {
  return std::make_unique<PdfDestination>(path, paper);
}

// clang-format off
constexpr DestinationKind kKinds[] = {
    {"file:", Make<FileDestination>},
    {"device:", Make<DeviceDestination>},
    {"command:", Make<CommandDestination>},
    {"pdf:", MakePdf<pdf::Paper::Letter>},
    {"pdf-a4:", MakePdf<pdf::Paper::A4>},
};
// clang-format on

}  // namespace

std::unique_ptr<PrintDestination> MakeDestination(const std::string& setting) {
  for (const auto& kind : kKinds)
    if (setting.rfind(kind.prefix, 0) == 0) return kind.make(setting.substr(kind.prefix.size()));
  return Make<FileDestination>(setting);
}

}  // namespace karv
