// ZMR.EXE, the stand-in for the suite's main program.
#include <cstdio>
#include <exception>
#include <string>

#include "outside/zmr_standin.h"
#include "platform/real_machine.h"

int main() {
  int status = 1;
  std::string fault;
  {
    auto real = karv::OpenRealMachine();
    if (!real) return 1;
    try {
      status = karv::standin::RunStandIn(real->machine());
    } catch (const std::exception& e) {
      fault = e.what();
    }
  }  // the terminal is given back here, before any message
  if (!fault.empty()) std::fprintf(stderr, "ZMR.EXE: %s\n", fault.c_str());
  return status;
}
