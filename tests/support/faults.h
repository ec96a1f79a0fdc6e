// Faults injected into the file layer's system calls, for one scope of a test.
#pragma once
#include <string>
#include <utility>

#include "platform/files/system_calls.h"

namespace karv::test {

class ScopedFaults {
 public:
  explicit ScopedFaults(sys::FaultHook hook) : previous_(sys::SetFaultHook(std::move(hook))) {}
  ~ScopedFaults() { sys::SetFaultHook(std::move(previous_)); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;

 private:
  sys::FaultHook previous_;
};

// The file name a call is about: the last part of its path, or of the path of its
// descriptor; empty when it has neither.
std::string FileNameOf(const sys::CallInfo& call);
// True when the call is about the file of that name or a temporary file written to
// replace it (".NAME.<hex>.tmp").
bool IsAbout(const sys::CallInfo& call, const std::string& name);
// A hook that fails every call of that kind about that file with err.
sys::FaultHook FailOn(sys::Call call, std::string name, int err);

}  // namespace karv::test
