// ZMR_2.EXE: the inventory and packing-list program on this computer's terminal.
#include "invpack/zmr2.h"
#include "platform/real_machine.h"

int main() {
  return karv::RunOnRealMachine("ZMR_2", [](karv::Machine& machine, std::string& message) {
    karv::Zmr2 z(machine);
    const int status = karv::RunZmr2(z);
    message = z.ExitMessage;
    return status;
  });
}
