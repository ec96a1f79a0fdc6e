// ZMR.EXE, the stand-in for the suite's main program.
#include "common/suite/names.h"
#include "outside/zmr_standin.h"
#include "platform/real_machine.h"

int main() {
  return karv::RunOnRealMachine(karv::kMainProgram, [](karv::Machine& machine, std::string&) {
    return karv::standin::RunStandIn(machine);
  });
}
