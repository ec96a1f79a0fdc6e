// The machine's other devices: speaker, clock, printer ports, drives, program start.
// Each has a real implementation (platform/real) and a recording fake (platform/fake).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace karv {

class Console;

// A tick of the PC timer: 65536 / 1193182 s (about 1/18.2 s).
constexpr double kTickSeconds = 65536.0 / 1193182.0;

// The wrong-key tone: refused keys, pastes where no text field is open, characters
// with no CP437 form.
constexpr int kRefusalHz = 100, kRefusalTicks = 1;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(int hz, int ticks) = 0;  // returns when the tone has ended
  virtual void Bell() = 0;                   // the console's plain beep
};

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  bool operator==(const DateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Setting may be refused (no privilege); false then.
  virtual bool SetDate(int year, int month, int day) = 0;
  virtual bool SetTime(int hour, int minute, int second) = 0;
  virtual void WaitTicks(int ticks) = 0;
  // The local date and time of a moment, such as a file's modification time.
  virtual DateTime LocalTime(std::chrono::system_clock::time_point when) = 0;
};

// BIOS printer status bits.
namespace printer_status {
constexpr uint8_t TimeOut = 0x01, IoError = 0x08, Selected = 0x10, OutOfPaper = 0x20,
                  Acknowledge = 0x40, NotBusy = 0x80;
}

// How a print job went: whether the destination took every byte and finished well,
// and if not, why, in words for the screen. sent counts the bytes the destination has
// taken so far, of the job's total.
struct PrintJobState {
  bool ok = true;
  std::string error;
  size_t sent = 0, total = 0;
};

// A printout reaches a port as one job: its first bytes start the job (the file is
// opened for appending, the print command is started), its end ends it.
class Printers {
 public:
  virtual ~Printers() = default;
  virtual int PortCount() = 0;           // parallel ports present (0-3)
  virtual uint8_t Status(int port) = 0;  // port 1-3; BIOS status bits
  // Adds bytes to the port's job, starting one when none is open. Never waits for a
  // slow destination: what it cannot take yet stays in the job. False once the job
  // has failed.
  virtual bool Write(int port, std::string_view bytes) = 0;
  // Ends the job's input and waits up to waitMs for the destination to take the rest
  // and finish. False while it is still busy (ask again); true when the job is over,
  // or when there was none. state tells how far it got, busy or not.
  virtual bool FinishJob(int port, int waitMs, PrintJobState& state) = 0;
  // Gives up the job: a print command still running is ended. Returns the state at
  // the end (never ok when bytes were still on their way).
  virtual PrintJobState AbandonJob(int port) = 0;
};

class Drives {
 public:
  virtual ~Drives() = default;
  // The directory a drive letter A-F stands for, or nothing when the letter is not set.
  virtual std::optional<std::filesystem::path> Root(char letter) = 0;
  virtual char Current() = 0;  // the current drive ('C': the current directory)
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Whether a program of the suite can be found under this name.
  virtual bool Exists(const std::string& program) = 0;
  // Starts the program in place of this one. The real one returns only on failure,
  // with the reason; the fake records the start and returns an empty text.
  virtual std::string Start(const std::string& program) = 0;
};

// The machine a program runs on: references to its devices.
struct Machine {
  Console& console;
  Speaker& speaker;
  Clock& clock;
  Printers& printers;
  Drives& drives;
  Launcher& launcher;
};

}  // namespace karv
