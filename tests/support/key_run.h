// The runner of scripted sessions: type keys on the fake keyboard, run a screen, and
// tell whether it returned or was still asking when the keys ran out.
#pragma once
#include <string_view>

#include "platform/fake/fake_machine.h"

namespace karv::test {

// True when the routine returned; false when it was still waiting for a key as the
// scripted keys ran out (KeysExhausted).
template <typename Routine>
bool Returns(Routine&& routine) {
  try {
    routine();
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
}

// Types keys, then Returns(routine).
template <typename Routine>
bool TypeAndRun(FakeConsole& console, std::string_view keys, Routine&& routine) {
  console.Type(keys);
  return Returns(routine);
}

}  // namespace karv::test
