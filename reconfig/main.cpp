// CNFZMR20, the reconfigure program.
#include <cstdio>
#include <exception>

#include "platform/real_machine.h"
#include "reconfig/reconfig.h"

int main() {
  int status = 1;
  std::string fault;
  {
    auto real = karv::OpenRealMachine();
    if (!real) return 1;
    try {
      status = karv::RunReconfig(real->machine());
    } catch (const std::exception& e) {
      fault = e.what();
    }
  }  // the terminal is given back here, before any message
  if (!fault.empty()) std::fprintf(stderr, "CNFZMR20: %s\n", fault.c_str());
  return status;
}
