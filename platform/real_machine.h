// The real machine: the terminal, the sound system, the clock, the printer ports,
// the drives and program start of this computer, configured from KARV_* settings.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace karv {

class RealMachine {
 public:
  virtual ~RealMachine() = default;  // gives the terminal back
  virtual Machine& machine() = 0;
};

// Takes over the terminal (raw mode, alternate screen) and installs the handlers that
// give it back on every way out. Nothing when there is no terminal; the reason then
// goes to stderr.
std::unique_ptr<RealMachine> OpenRealMachine();

// A program's whole run on the real machine: the terminal is given back before the
// message the program leaves (or the fault that ended it, then status 1) goes to stderr
// under the program's name. Returns the exit status.
using RealProgram = std::function<int(Machine& machine, std::string& message)>;
int RunOnRealMachine(std::string_view name, const RealProgram& program);

}  // namespace karv
