// ZMR.EXE, the stand-in for the suite's main program.
#include "outside/zmr_standin.h"
#include "platform/real_machine.h"

int main() {
  return karv::RunOnRealMachine("ZMR.EXE", [](karv::Machine& machine, std::string&) {
    return karv::standin::RunStandIn(machine);
  });
}
