// The parallel ports LPT1-LPT3. A port takes a job's bytes as they come and passes them
// to its destination as fast as the destination takes them, so that a slow print
// command never holds the program: what it has not taken yet waits here.
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/machine_settings.h"
#include "platform/real/print_destinations.h"
#include "platform/real/real_devices.h"

namespace karv {
namespace {

namespace ps = printer_status;
using Clock = std::chrono::steady_clock;

class Port {
 public:
  Port() = default;
  explicit Port(std::unique_ptr<PrintDestination> d) : dest_(std::move(d)) {}

  bool configured() const { return dest_ != nullptr; }

  uint8_t Status() {
    if (!dest_) return ps::TimeOut;
    if (!inJob_) return dest_->IdleStatus();
    return failed_ ? ps::kBroken : dest_->JobStatus();
  }

  bool Write(std::string_view bytes) {
    if (!dest_) return false;
    if (!inJob_) Start();
    state_.total += bytes.size();
    if (failed_) return false;
    pending_.append(bytes);
    Pump();
    return !failed_;
  }

  bool Finish(int waitMs, PrintJobState& state) {
    if (!inJob_) {
      state = PrintJobState{dest_ != nullptr, dest_ ? "" : "no printer on this port"};
      return true;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      Pump();
      // The input closes once the destination holds nothing it has not passed on.
      if (!inputClosed_ && (failed_ || (Unsent() == 0 && dest_->Drained()))) {
        dest_->CloseInput();
        inputClosed_ = true;
      }
      bool ok = true;
      std::string error;
      if (inputClosed_ && dest_->Finished(ok, error)) {
        // How the command ended says more than the write it broke off.
        if (!ok) Fail(error);
        state = End();
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      WaitForRoom(static_cast<int>(std::min<long>(left, 10)));
    }
    state = state_;
    return false;
  }

  PrintJobState Abandon() {
    if (!inJob_) return PrintJobState{};
    Pump();
    dest_->Abandon();
    if (!failed_) Fail("printing was stopped");
    return End();
  }

 private:
  size_t Unsent() const { return pending_.size() - taken_; }

  void Start() {
    inJob_ = true;
    inputClosed_ = false;
    failed_ = false;
    pending_.clear();
    taken_ = 0;
    state_ = PrintJobState{};
    std::string error;
    if (!dest_->Open(error)) {
      Fail(error);
      dest_->Abandon();
      inputClosed_ = true;
    }
  }

  void Fail(const std::string& error) {
    state_.error = error;
    failed_ = true;
    state_.ok = false;
  }

  // Passes on what the destination takes now.
  void Pump() {
    while (!failed_ && !inputClosed_ && Unsent() > 0) {
      std::string error;
      const long n = dest_->Take(std::string_view(pending_).substr(taken_), error);
      if (n < 0) {
        Fail(error);
      } else if (n == 0) {
        break;
      } else {
        taken_ += static_cast<size_t>(n);
        state_.sent += static_cast<size_t>(n);
      }
    }
    if (taken_ > 0 && taken_ == pending_.size()) {
      pending_.clear();
      taken_ = 0;
    }
  }

  void WaitForRoom(int ms) {
    pollfd p{dest_->WaitFd(), POLLOUT, 0};
    if (!inputClosed_ && !failed_ && Unsent() > 0 && p.fd >= 0) {
      poll(&p, 1, ms);
    } else {
      poll(nullptr, 0, ms);
    }
  }

  PrintJobState End() {
    // Bytes left in a pipe, or taken off a file again, never reached the printer.
    state_.sent -= std::min(state_.sent, dest_->NotDelivered());
    inJob_ = false;
    pending_.clear();
    taken_ = 0;
    return state_;
  }

  std::unique_ptr<PrintDestination> dest_;
  bool inJob_ = false;
  bool inputClosed_ = false;
  bool failed_ = false;
  std::string pending_;  // the job's bytes from taken_ on are still to go
  size_t taken_ = 0;
  PrintJobState state_;
};

class RealPrinters : public Printers {
 public:
  RealPrinters() {
    for (int n = 1; n <= 3; ++n) {
      const std::string setting = MachineSetting("lpt" + std::to_string(n));
      if (!setting.empty()) {
        ports_[n] = Port(MakeDestination(setting));
        count_ = n;
      }
    }
    // LPT1 is always there: by default it prints to LPT1.PRN in the current directory.
    if (!ports_[1].configured()) ports_[1] = Port(MakeDestination("LPT1.PRN"));
    count_ = std::max(count_, 1);
  }

  int PortCount() override { return count_; }
  uint8_t Status(int port) override { return Valid(port) ? ports_[port].Status() : ps::TimeOut; }
  bool Write(int port, std::string_view bytes) override {
    return Valid(port) && ports_[port].Write(bytes);
  }
  bool FinishJob(int port, int waitMs, PrintJobState& state) override {
    if (!Valid(port)) {
      state = PrintJobState{false, "no such printer port"};
      return true;
    }
    return ports_[port].Finish(waitMs, state);
  }
  PrintJobState AbandonJob(int port) override {
    return Valid(port) ? ports_[port].Abandon() : PrintJobState{};
  }

 private:
  static bool Valid(int port) { return port >= 1 && port <= 3; }

  std::array<Port, 4> ports_;  // index 1-3
  int count_ = 0;
};

}  // namespace

std::unique_ptr<Printers> MakePrinters() {
  return std::make_unique<RealPrinters>();
}

}  // namespace karv
