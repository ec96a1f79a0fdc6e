/*
 * Changes environment variables and puts them back. The constructor saves each name before
 * touching it; the destructor walks the saved map, and a variable that did not exist is removed
 * again.
 */
#include "tests/support/scoped_env.h"

#include <stdlib.h>

#include <ctime>

namespace karv::test {

ScopedEnv::ScopedEnv(std::initializer_list<Var> values) {
  for (const char* name :
       {"KARV_SOUND", "KARV_CLOCK", "KARV_ESC_MS", "KARV_FOLDER", "KARV_LPT1", "KARV_LPT2",
        "KARV_LPT3", "KARV_DRIVE_A", "KARV_DRIVE_B", "KARV_DRIVE_C", "KARV_DRIVE_D", "KARV_DRIVE_E",
        "KARV_DRIVE_F", "ALSA_CONFIG_PATH", "TZ"}) {
    Save(name);
    unsetenv(name);
  }
  Save("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", "/nonexistent/karv-test-config", 1);
  for (const auto& [name, value] : values) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  tzset();
}

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  tzset();
}

void ScopedEnv::Save(const std::string& name) {
  // The first save wins: TZ, cleared and then given in values, would otherwise be recorded as
  // unset.
  if (saved_.count(name)) return;
  const char* old = getenv(name.c_str());
  saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

}  // namespace karv::test
