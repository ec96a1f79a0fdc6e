// ZMR_2.EXE: the inventory and packing-list program on this computer's terminal.
#include <exception>
#include <iostream>

#include "invpack/zmr2.h"
#include "platform/real_machine.h"

int main() {
  std::unique_ptr<karv::RealMachine> real = karv::OpenRealMachine();
  if (!real) return 1;
  std::string message;
  int rc = 1;
  try {
    karv::Zmr2 z(real->machine());
    rc = karv::RunZmr2(z);
    message = z.ExitMessage;
  } catch (const std::exception& e) {
    message = std::string("ZMR_2: ") + e.what();
  }
  real.reset();  // the terminal is given back before anything is said on stderr
  if (!message.empty()) std::cerr << message << "\n";
  return rc;
}
