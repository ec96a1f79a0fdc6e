#include "platform/real_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/real/real_devices.h"
#include "platform/terminal/terminal_console.h"

namespace karv {

namespace {

class RealMachineImpl final : public RealMachine {
 public:
  RealMachineImpl(term::TerminalConfig config, int ownedFd)
      : console_(std::move(config)), ownedFd_(ownedFd) {}

  ~RealMachineImpl() override {
    console_.Release();
    if (ownedFd_ >= 0) close(ownedFd_);
  }

  bool Start(std::string& error) {
    if (!console_.Take(error)) return false;
    speaker_ = MakeSpeaker([this] { console_.WriteNow("\a"); });
    clock_ = MakeClock();
    printers_ = MakePrinters();
    drives_ = MakeDrives();
    launcher_ = MakeLauncher([this] { console_.Release(); }, [this] { console_.Retake(); });
    machine_ = std::make_unique<Machine>(
        Machine{console_, *speaker_, *clock_, *printers_, *drives_, *launcher_});
    return true;
  }

  Machine& machine() override { return *machine_; }

 private:
  term::TerminalConsole console_;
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
    ownedFd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (ownedFd < 0) {
      std::fprintf(stderr, "KARV needs a terminal: no terminal is attached to this program.\n");
      return nullptr;
    }
    config.inFd = config.outFd = ownedFd;
  }
  auto machine = std::make_unique<RealMachineImpl>(std::move(config), ownedFd);
  std::string error;
  if (!machine->Start(error)) {
    std::fprintf(stderr, "KARV cannot use the terminal: %s.\n", error.c_str());
    return nullptr;
  }
  return machine;
}

}  // namespace karv
