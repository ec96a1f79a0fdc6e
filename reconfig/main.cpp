// CNFZMR20, the reconfigure program.
#include "platform/real_machine.h"
#include "reconfig/reconfig.h"

int main() {
  return karv::RunOnRealMachine("CNFZMR20", [](karv::Machine& machine, std::string& message) {
    // RunReconfig fills message only when F10 ends it without starting another program.
    return karv::RunReconfig(machine, &message);
  });
}
