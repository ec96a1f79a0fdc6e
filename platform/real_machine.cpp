/*
 * Assembles the devices a program runs on around one terminal console and runs the program with
 * them. OpenRealMachine chooses the terminal's descriptors, then Start takes the terminal and
 * builds the devices over it. Speaker, clock and printers are wrapped so that calls which may keep
 * the user waiting first present the shared console. RunOnRealMachine confines the machine to an
 * inner scope, so its destructor releases the terminal before anything the program leaves is
 * written to stderr.
 */
#include "platform/real_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/folder_entry.h"
#include "platform/machine_settings.h"
#include "platform/real/real_devices.h"
#include "platform/terminal/terminal_console.h"

namespace karv {

namespace {

// The programs write screen cells and present them before they wait for a key. Tones,
// tick waits and printing also keep the user waiting, so the screen is shown before
// them too, as the PC's screen memory showed every write at once.
class PresentingSpeaker final : public Speaker {
 public:
  PresentingSpeaker(std::unique_ptr<Speaker> inner, Console& console)
      : inner_(std::move(inner)), console_(console) {}
  void Tone(int hz, int ticks) override {
    console_.Present();
    inner_->Tone(hz, ticks);
  }
  void Bell() override {
    console_.Present();
    inner_->Bell();
  }

 private:
  std::unique_ptr<Speaker> inner_;
  Console& console_;
};

// Only WaitTicks presents; reading or setting the time goes straight through, so a program can ask
// for it often without causing a redraw.
class PresentingClock final : public Clock {
 public:
  PresentingClock(std::unique_ptr<Clock> inner, Console& console)
      : inner_(std::move(inner)), console_(console) {}
  DateTime Now() override { return inner_->Now(); }
  bool SetDate(int year, int month, int day) override { return inner_->SetDate(year, month, day); }
  bool SetTime(int hour, int minute, int second) override {
    return inner_->SetTime(hour, minute, second);
  }
  void WaitTicks(int ticks) override {
    console_.Present();
    inner_->WaitTicks(ticks);
  }
  DateTime LocalTime(std::chrono::system_clock::time_point when) override {
    return inner_->LocalTime(when);
  }

 private:
  std::unique_ptr<Clock> inner_;
  Console& console_;
};

// Port count and status pass straight through, while writing, finishing and abandoning a job
// present first. The console is borrowed and must outlive the wrapper.
class PresentingPrinters final : public Printers {
 public:
  PresentingPrinters(std::unique_ptr<Printers> inner, Console& console)
      : inner_(std::move(inner)), console_(console) {}
  int PortCount() override { return inner_->PortCount(); }
  uint8_t Status(int port) override { return inner_->Status(port); }
  bool Write(int port, std::string_view bytes) override {
    console_.Present();
    return inner_->Write(port, bytes);
  }
  bool FinishJob(int port, int waitMs, PrintJobState& state) override {
    console_.Present();
    return inner_->FinishJob(port, waitMs, state);
  }
  PrintJobState AbandonJob(int port) override {
    console_.Present();
    return inner_->AbandonJob(port);
  }

 private:
  std::unique_ptr<Printers> inner_;
  Console& console_;
};

class RealMachineImpl final : public RealMachine {
 public:
  RealMachineImpl(term::TerminalConfig config, int ownedFd)
      : console_(std::move(config)), ownedFd_(ownedFd) {}

  // The console is released while its descriptor is still open; closing first would leave it
  // nothing to restore the terminal through.
  ~RealMachineImpl() override {
    console_.Release();
    if (ownedFd_ >= 0) close(ownedFd_);
  }

  // The terminal comes first: if Take fails, error holds the reason, no device exists and
  // machine() must not be called.
  bool Start(std::string& error) {
    if (!console_.Take(error)) return false;
    // The callbacks here and below capture this, so the object must stay at one address;
    // OpenRealMachine keeps it on the heap.
    speaker_ = std::make_unique<PresentingSpeaker>(
        MakeSpeaker([this](int hz, int ms) { console_.RingBell(hz, ms); }), console_);
    clock_ = std::make_unique<PresentingClock>(MakeClock(), console_);
    printers_ = std::make_unique<PresentingPrinters>(MakePrinters(), console_);
    drives_ = MakeDrives();
    console_.SetRefusalSound([this] { speaker_->Tone(kRefusalHz, kRefusalTicks); });
    launcher_ = MakeLauncher(TerminalHandOff{[this] { return console_.HandOver(); },
                                             [this] { console_.Release(); },
                                             [this] { console_.Retake(); }});
    // Comes last because it dereferences every device pointer set above.
    machine_ = std::make_unique<Machine>(
        Machine{console_, *speaker_, *clock_, *printers_, *drives_, *launcher_});
    return true;
  }

  Machine& machine() override { return *machine_; }

 private:
  // Declared first and so destroyed last, since the wrappers and callbacks below refer to it.
  term::TerminalConsole console_;
  // -1 when standard input and output are used, which are not ours to close.
  int ownedFd_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Printers> printers_;
  std::unique_ptr<Drives> drives_;
  std::unique_ptr<Launcher> launcher_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace

std::unique_ptr<RealMachine> OpenRealMachine() {
  term::TerminalConfig config = term::TerminalConfigFromEnvironment();
  int ownedFd = -1;
  // Standard input and output when they are the terminal; else the controlling one.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // One redirected stream is enough to get here: with output piped to a file, keys are read from
    // /dev/tty too, not from standard input.
    ownedFd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (ownedFd < 0) {
      std::fprintf(stderr, "KARV needs a terminal: no terminal is attached to this program.\n");
      return nullptr;
    }
    config.inFd = config.outFd = ownedFd;
  }
  // From here the object owns the descriptor, so a failed Start closes it as well.
  auto machine = std::make_unique<RealMachineImpl>(std::move(config), ownedFd);
  std::string error;
  if (!machine->Start(error)) {
    std::fprintf(stderr, "KARV cannot use the terminal: %s.\n", error.c_str());
    return nullptr;
  }
  return machine;
}

int RunOnRealMachine(std::string_view name, const RealProgram& program) {
  // Stays 1 when no machine opens; message is then empty, as OpenRealMachine has already printed
  // the reason.
  int status = 1;
  std::string message;
  if (std::unique_ptr<RealMachine> real = OpenRealMachine()) {
    try {
      status = program(real->machine(), message);
    } catch (const std::exception& e) {
      status = 1;
      // Copied, because the exception's text does not outlive the handler.
      message = e.what();
    }
  }  // the terminal is given back here
  // Printed whatever the status, so a successful run can leave a message too.
  if (!message.empty())
    std::fprintf(stderr, "%.*s: %s\n", int(name.size()), name.data(), message.c_str());
  // Lines of the settings files that were not used, said once the screen is the shell's.
  for (const std::string& line : MachineSettingsReport())
    std::fprintf(stderr, "%.*s: %s\n", int(name.size()), name.data(), line.c_str());
  // Links that were not followed out of the business folder, as the screen named them.
  for (const std::string& line : LinkRefusals())
    std::fprintf(stderr, "%.*s: not followed: %s\n", int(name.size()), name.data(), line.c_str());
  return status;
}

}  // namespace karv
