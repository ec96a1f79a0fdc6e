// The real machine: the terminal, the sound system, the clock, the printer ports,
// the drives and program start of this computer, configured from KARV_* settings.
#pragma once
#include <memory>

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

}  // namespace karv
