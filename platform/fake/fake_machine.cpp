/*
 * Plays the machine's devices for tests: a script goes in as keys, and what the program does to
 * screen, clock, printers and launcher is kept in plain members that a test reads back. Scripted
 * keys wait in a queue until the console asks for input, and an empty queue throws instead of
 * blocking. Print jobs stay in one growing list, with a per-port index marking the open one, so
 * writing, finishing and abandoning all act on the same record. Settings such as refuse, failWith
 * and busyFinishes make a device fail or stall on demand.
 */
#include "platform/fake/fake_machine.h"

#include <cctype>

namespace karv {

namespace {
// Keys without a character carry 0 as their first number, so Tab {9, scan::Tab} and ShiftTab {0,
// scan::Tab} differ although they share a scan code.
struct NamedKey {
  const char* name;
  KeyPress key;
};
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, scan::Enter}},
    {"Esc", {27, scan::Esc}},
    {"Tab", {9, scan::Tab}},
    {"ShiftTab", {0, scan::Tab}},
    {"Backspace", {8, scan::Backspace}},
    {"F1", {0, scan::F1}},
    {"F2", {0, scan::F2}},
    {"F3", {0, scan::F3}},
    {"F4", {0, scan::F4}},
    {"F5", {0, scan::F5}},
    {"F6", {0, scan::F6}},
    {"F7", {0, scan::F7}},
    {"F8", {0, scan::F8}},
    {"F9", {0, scan::F9}},
    {"F10", {0, scan::F10}},
    {"Up", {0, scan::Up}},
    {"Down", {0, scan::Down}},
    {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}},
    {"Home", {0, scan::Home}},
    {"End", {0, scan::End}},
    {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},
    {"CtrlLeft", {0, scan::CtrlLeft}},
    {"CtrlRight", {0, scan::CtrlRight}},
    {"CtrlEnd", {0, scan::CtrlEnd}},
    {"CtrlPgUp", {0, scan::CtrlPgUp}},
    {"CtrlPgDn", {0, scan::CtrlPgDn}},
    {"CtrlHome", {0, scan::CtrlHome}},
};
// clang-format on
}  // namespace

KeyPress KeyByName(std::string_view name) {
  for (const auto& k : kNamedKeys)
    if (name == k.name) return k.key;
  // Ctrl with a letter gives the control character: Ctrl+K, in either case, is 'K' - 'A' + 1 = 11.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" && std::isalpha(uint8_t(name[5])))
    return CharKey(static_cast<uint8_t>(std::toupper(uint8_t(name[5])) - 'A' + 1));
  if (name.size() == 5 && name.substr(0, 4) == "Alt+" && std::isalpha(uint8_t(name[4])))
    return AltKey(name[4]);
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

// Keys before a bad name are already queued when the exception leaves.
void FakeConsole::Type(std::string_view script) {
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      if (i + 1 < script.size() && script[i + 1] == '{') {
        Press(CharKey('{'));
        ++i;
        continue;
      }
      size_t end = script.find('}', i);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
      const std::string_view name = script.substr(i + 1, end - i - 1);
      // {Wait} queues nothing itself; it only marks whichever input is pushed next.
      if (name == "Wait")
        nextAfterWait_ = true;
      else
        Press(KeyByName(name));
      i = end;
    } else {
      Press(CharKey(static_cast<uint8_t>(script[i])));
    }
  }
}

// The mark is used up here, so it holds for one input, be it a key, a paste or an unmappable
// character.
void FakeConsole::Push(KeyInput in) {
  keys_.push_back({std::move(in), nextAfterWait_});
  nextAfterWait_ = false;
}

KeyInput FakeConsole::NextInput() {
  if (keys_.empty()) throw KeysExhausted();
  KeyInput in = keys_.front().input;
  keys_.pop_front();
  return in;
}

// The span is cut at the right edge: 10 cells from column 78 give 3 characters.
std::string FakeConsole::Text(int row, int col, int len) const {
  std::string out;
  for (int i = 0; i < len && col + i <= kScreenCols; ++i)
    out += static_cast<char>(At(row, col + i).ch);
  return out;
}

std::string FakeConsole::Dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) out += Row(r) + "\n";
  return out;
}

DateTime FakeClock::LocalTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // floor rounds towards the past, so a moment before 1970 still gets the right day and a time of
  // day that is not negative.
  const auto day = floor<days>(when);
  const year_month_day date(day);
  const hh_mm_ss time(floor<milliseconds>(when - day));
  return DateTime{int(date.year()),
                  int(unsigned(date.month())),
                  int(unsigned(date.day())),
                  int(time.hours().count()),
                  int(time.minutes().count()),
                  int(time.seconds().count()),
                  int(time.subseconds().count() / 10)};
}

DateTime FakeClock::Now() {
  const DateTime then = now;
  if (step > 0) {
    // Counted in hundredths since midnight. With step 1, 23:59:59.99 becomes 8640000, which the
    // remainder turns into 0:00:00.00 while the date stays.
    long t = ((now.hour * 60L + now.minute) * 60 + now.second) * 100 + now.hundredths + step;
    t %= 24L * 60 * 60 * 100;
    now.hundredths = static_cast<int>(t % 100);
    now.second = static_cast<int>(t / 100 % 60);
    now.minute = static_cast<int>(t / 6000 % 60);
    now.hour = static_cast<int>(t / 360000);
  }
  return then;
}

bool FakeClock::SetDate(int year, int month, int day) {
  if (refuse) return false;
  now.year = year;
  now.month = month;
  now.day = day;
  setDates.push_back(DateTime{year, month, day, 0, 0, 0, 0});
  return true;
}

bool FakeClock::SetTime(int hour, int minute, int second) {
  if (refuse) return false;
  now.hour = hour;
  now.minute = minute;
  now.second = second;
  setTimes.push_back(DateTime{0, 0, 0, hour, minute, second, 0});
  return true;
}

uint8_t FakePrinters::Status(int port) {
  // The limit of 3 holds even when a test sets ports higher, because the per-port arrays end at
  // index 3.
  if (port < 1 || port > 3 || port > ports) return printer_status::TimeOut;
  return status[port];
}

// The pointer is good only until another job is added, since the vector may move its elements;
// that is why open_ keeps indexes.
FakePrintJob* FakePrinters::Open(int port) {
  if (port < 1 || port > 3 || port > ports) return nullptr;
  if (open_[port] < 0) {
    open_[port] = static_cast<int>(jobs.size());
    jobs.emplace_back().port = port;
    // Copied when the job starts, so changing busyFinishes later affects only later jobs.
    busyLeft_[port] = busyFinishes;
    busyCount_[port] = 0;
  }
  return &jobs[static_cast<size_t>(open_[port])];
}

bool FakePrinters::Write(int port, std::string_view bytes) {
  FakePrintJob* job = Open(port);
  if (!job) return false;
  // Checked after Open, so a failed write still leaves an open job through which FinishJob can
  // report the reason.
  if (!failWith.empty()) return false;
  job->bytes += bytes;
  if (onWrite) onWrite(*job);
  return true;
}

bool FakePrinters::FinishJob(int port, int /*waitMs*/, PrintJobState& state) {
  state = PrintJobState{};
  if (port < 1 || port > 3 || open_[port] < 0) return true;
  FakePrintJob& job = jobs[static_cast<size_t>(open_[port])];
  state.sent = state.total = job.bytes.size();
  // Failure comes before busy: the job ends at once, returning true with state.ok false.
  if (!failWith.empty()) {
    state.ok = false;
    state.error = failWith;
    state.sent = 0;
  } else if (busyLeft_[port] != 0) {
    // From 2, two calls answer busy and the third ends the job; -1 never counts down, leaving the
    // limit below as the only stop.
    if (busyLeft_[port] > 0) --busyLeft_[port];
    if (++busyCount_[port] > 10000) throw std::runtime_error("a print job never finished");
    if (onBusy) onBusy();
    return false;
  }
  job.finished = true;
  open_[port] = -1;
  return true;
}

PrintJobState FakePrinters::AbandonJob(int port) {
  if (port < 1 || port > 3 || open_[port] < 0) return PrintJobState{};
  FakePrintJob& job = jobs[static_cast<size_t>(open_[port])];
  job.abandoned = true;
  // The job's record and bytes stay in jobs, so Printed still includes them.
  open_[port] = -1;
  return PrintJobState{false, "printing was stopped", job.bytes.size(), job.bytes.size()};
}

std::string FakePrinters::Printed(int port) const {
  std::string out;
  for (const auto& job : jobs)
    if (job.port == port) out += job.bytes;
  return out;
}

std::optional<std::filesystem::path> FakeDrives::Root(char letter) {
  auto it = roots.find(letter);
  // An entry in roots wins over the current directory, for 'C' too.
  if (it != roots.end()) return it->second;
  if (letter == 'C') return std::filesystem::current_path();
  return std::nullopt;
}

bool FakeLauncher::Exists(const std::string& program) {
  if (present.count(program)) return true;
  return lookInDirectory && std::filesystem::is_regular_file(program);
}

std::string FakeLauncher::Start(const std::string& program) {
  // A refused start is not added to started.
  if (!failWith.empty()) return failWith;
  started.push_back(program);
  return "";
}

}  // namespace karv
