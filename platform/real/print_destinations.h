// Where a printer port's jobs go: a file (appended to), a printer device, the
// standard input of a print command, or a PDF drawn from each job. Each kind is one class in
// print_destinations.cpp and one row of its table of setting prefixes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace karv {

namespace printer_status {
constexpr uint8_t kReady = Selected | NotBusy;
constexpr uint8_t kBroken = IoError | TimeOut;
}  // namespace printer_status

// One job at a time: Open, Take as often as needed, CloseInput, then Finished until it
// says so (or Abandon at any point after Open).
class PrintDestination {
 public:
  virtual ~PrintDestination() = default;
  // Whether a job could start now (the BIOS status bits).
  virtual uint8_t IdleStatus() = 0;
  virtual uint8_t JobStatus() { return printer_status::kReady; }
  // Starts a job; false with the reason when it cannot.
  virtual bool Open(std::string& error) = 0;
  // Takes what it can of bytes without waiting: how many, or -1 with the reason.
  virtual long Take(std::string_view bytes, std::string& error) = 0;
  // The descriptor that becomes writable when Take can take more (-1: it never waits).
  virtual int WaitFd() const { return -1; }
  // No more bytes will come.
  virtual void CloseInput() = 0;
  // Whether the job is over; ok and error tell how it ended when it is.
  virtual bool Finished(bool& ok, std::string& error) = 0;
  // Ends the job at once: a print command still running is stopped.
  virtual void Abandon() = 0;
  // Whether every byte taken has reached the printer (a pipe to a command may still hold
  // some): the job's input is closed only then, so that the figure of bytes sent is
  // exact. A destination whose reader has gone counts as drained.
  virtual bool Drained() { return true; }
  // Of the bytes Take took, how many never reached the printer: those still waiting in
  // a pipe, or those cut off a file again after a failed job. Asked before CloseInput
  // and Abandon.
  virtual size_t NotDelivered() { return 0; }
};

// "file:PATH", "device:PATH", "command:PROGRAM ARGS..." (the words split as a shell
// splits them), "pdf:PATH" (US Letter) or "pdf-a4:PATH", or a plain path, which is a file.
std::unique_ptr<PrintDestination> MakeDestination(const std::string& setting);

}  // namespace karv
