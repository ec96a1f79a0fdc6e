// Environment variables for one test: the machine settings cleared, the given ones set,
// everything put back afterwards.
#pragma once
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace karv::test {

class ScopedEnv {
 public:
  using Var = std::pair<std::string, std::string>;
  // Every KARV_* setting the devices read, ALSA_CONFIG_PATH and TZ are cleared, and
  // XDG_CONFIG_HOME points nowhere, so that no user's settings file is read; then the
  // values are set.
  explicit ScopedEnv(std::initializer_list<Var> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Save(const std::string& name);
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace karv::test
