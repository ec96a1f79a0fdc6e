/*
 * Works out which file a system call concerns, from its path or from its open descriptor, and
 * builds hooks that give an error just for calls about one chosen file.
 */
#include "tests/support/faults.h"

#include <unistd.h>

#include <filesystem>

#include "common/files/replacing_file.h"

namespace karv::test {

std::string FileNameOf(const sys::CallInfo& call) {
  std::string path;
  if (call.path) {
    path = call.path;
  } else if (call.fd >= 0) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(call.fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    // readlink writes no terminating zero, so its count sets the length; if it fails, the path
    // stays empty.
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
  }
  return std::filesystem::path(path).filename().string();
}

bool IsAbout(const sys::CallInfo& call, const std::string& name) {
  const std::string file = FileNameOf(call);
  return file == name || (IsTemporaryName(file) && file.starts_with("." + name + "."));
}

sys::FaultHook FailOn(sys::Call call, std::string name, int err) {
  return [call, name = std::move(name), err](const sys::CallInfo& c) {
    return c.call == call && IsAbout(c, name) ? err : 0;
  };
}

}  // namespace karv::test
