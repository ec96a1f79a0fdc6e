// A recording machine for tests: scripted keys in; screen cells, tones, printed bytes,
// clock settings and program starts out.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/devices.h"

namespace karv {

// Thrown by the fake keyboard when the script has run out, so that a screen that
// loops waiting for keys ends in a test instead of hanging.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("scripted keys ran out") {}
};

class FakeConsole : public Console {
 public:
  // Appends keys from a script: plain characters are typed as they stand (bytes, so
  // "\x9c" is CP437 156); names in braces are keys: {Enter} {Esc} {Tab} {ShiftTab}
  // {Backspace} {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn}
  // {Ins} {Del} {CtrlLeft} {CtrlRight} {CtrlEnd} {CtrlPgUp} {CtrlPgDn} {CtrlHome}
  // {Ctrl+X} {Alt+X}; "{{" types a brace. An unknown name throws std::invalid_argument.
  // Every key is type-ahead (waiting, and taken by FlushKeyboard) unless {Wait} stands
  // before it: that key is typed only once the program waits for a key.
  void Type(std::string_view script);
  void Press(KeyPress k) { Push({KeyInput::Key, k, {}}); }
  // A paste of CP437 text as the terminal backend gives it; lost: part of it was left out.
  void SendPaste(std::string_view text, bool lost = false) {
    Push({KeyInput::Pasted, {}, {std::string(text), lost}});
  }
  // A typed character the code page lacks (the euro sign, say).
  void TypeUnmappable() { Push({KeyInput::Unmappable, {}, {}}); }
  size_t KeysLeft() const { return keys_.size() + (KeyAhead() ? 1 : 0); }

  void Present() override {
    ++presents_;
    presented_ = Dump();
    if (onPresent) onPresent(*this);
  }
  // Called at every Present, to follow what the screen showed while work went on.
  std::function<void(const FakeConsole&)> onPresent;
  int Presents() const { return presents_; }
  // The screen as the last Present showed it (what a user saw), as Dump gives it.
  const std::string& Presented() const { return presented_; }

  // Screen read-back (1-based): text of a span of cells as CP437 bytes, a whole row,
  // and attributes.
  std::string Text(int row, int col, int len) const;
  std::string Row(int row) const { return Text(row, 1, kScreenCols); }
  uint8_t Attr(int row, int col) const { return At(row, col).attr; }
  // The whole screen as 25 lines of text, for failure messages.
  std::string Dump() const;

 protected:
  KeyInput NextInput() override;
  bool InputWaiting() override { return !keys_.empty() && !keys_.front().afterWait; }

 private:
  struct ScriptedKey {
    KeyInput input;
    bool afterWait;
  };
  void Push(KeyInput in);
  std::deque<ScriptedKey> keys_;
  bool nextAfterWait_ = false;
  std::string presented_;
  int presents_ = 0;
};

// Parses one key name as FakeConsole::Type understands it ("Enter", "Ctrl+K", "F10").
KeyPress KeyByName(std::string_view name);

class FakeSpeaker : public Speaker {
 public:
  void Tone(int hz, int ticks) override { tones.emplace_back(hz, ticks); }
  void Bell() override { ++bells; }
  std::vector<std::pair<int, int>> tones;  // (Hz, ticks) in order
  int bells = 0;
};

class FakeClock : public Clock {
 public:
  // The time now; then the clock moves on by step hundredths, so that work timed by the
  // clock sees time pass.
  DateTime Now() override;
  bool SetDate(int year, int month, int day) override;
  bool SetTime(int hour, int minute, int second) override;
  void WaitTicks(int ticks) override { waited += ticks; }
  // The moment in UTC, so that a test knows the answer on every machine.
  DateTime LocalTime(std::chrono::system_clock::time_point when) override;

  DateTime now{1995, 12, 25, 9, 30, 0, 0};
  bool refuse = false;             // answer every set with a refusal
  std::vector<DateTime> setDates;  // what SetDate accepted (date fields only)
  std::vector<DateTime> setTimes;  // what SetTime accepted (time fields only)
  long waited = 0;
  int step = 0;  // hundredths of a second each Now moves the clock on (within the day)
};

// One print job as the fake printer kept it.
struct FakePrintJob {
  int port = 1;
  std::string bytes;       // what the destination received
  bool finished = false;   // FinishJob saw it end
  bool abandoned = false;  // AbandonJob stopped it
};

class FakePrinters : public Printers {
 public:
  int PortCount() override { return ports; }
  uint8_t Status(int port) override;
  bool Write(int port, std::string_view bytes) override;
  bool FinishJob(int port, int waitMs, PrintJobState& state) override;
  PrintJobState AbandonJob(int port) override;

  // Every byte the port's jobs received, in order.
  std::string Printed(int port = 1) const;

  int ports = 1;
  uint8_t status[4] = {0, 0x90, 0x90, 0x90};  // index 1-3; 0x90 = selected, not busy
  std::string failWith;                       // every job fails at its start with this reason
  // FinishJob reports busy this many times a job; -1: until the job is abandoned (a
  // job busy 10000 times throws, so that a test never hangs). onBusy is called each time.
  int busyFinishes = 0;
  std::function<void()> onBusy;
  // Called after each write with the job so far (a test types keys there).
  std::function<void(const FakePrintJob&)> onWrite;
  std::vector<FakePrintJob> jobs;  // in the order they started

 private:
  FakePrintJob* Open(int port);
  int open_[4] = {-1, -1, -1, -1};  // index into jobs of each port's open job
  int busyLeft_[4] = {};
  int busyCount_[4] = {};
};

class FakeDrives : public Drives {
 public:
  std::optional<std::filesystem::path> Root(char letter) override;
  char Current() override { return current; }
  std::map<char, std::filesystem::path> roots;  // 'C' defaults to the current directory
  char current = 'C';
};

class FakeLauncher : public Launcher {
 public:
  bool Exists(const std::string& program) override;
  std::string Start(const std::string& program) override;
  std::set<std::string> present;  // programs that exist; empty: look in the current directory
  bool lookInDirectory = true;    // also count files of that name in the current directory
  std::string failWith;           // Start fails with this reason when not empty
  std::vector<std::string> started;
};

// All fakes together, with the Machine that programs take. Refusals sound the wrong-key
// tone on the fake speaker, as on the real machine.
struct FakeMachine {
  FakeMachine() {
    console.SetRefusalSound([this] { speaker.Tone(kRefusalHz, kRefusalTicks); });
  }
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  FakeConsole console;
  FakeSpeaker speaker;
  FakeClock clock;
  FakePrinters printers;
  FakeDrives drives;
  FakeLauncher launcher;
  Machine machine{console, speaker, clock, printers, drives, launcher};
};

}  // namespace karv
