// Drive letters A-F: each stands for a directory named in KARV_DRIVE_A..KARV_DRIVE_F;
// drive C is always the current directory and the current drive.
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/machine_settings.h"
#include "platform/real/real_devices.h"

namespace karv {
namespace {

class RealDrives : public Drives {
 public:
  RealDrives() {
    for (char letter = 'A'; letter <= 'F'; ++letter) {
      if (letter == 'C') continue;
      const std::string setting = MachineSetting(std::string("drive_") + char(letter - 'A' + 'a'));
      if (setting.empty()) continue;
      // Fixed now, so that a later change of directory does not move the drive. Its
      // links are followed now too: a drive folder is outside the business folder on
      // purpose, even when named through a link there (only a trusted file sets one).
      std::error_code ec;
      auto root = std::filesystem::absolute(setting, ec);
      if (!ec) root = std::filesystem::weakly_canonical(root, ec);
      roots_[letter - 'A'] = ec ? std::filesystem::path(setting) : root;
    }
  }

  std::optional<std::filesystem::path> Root(char letter) override {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter < 'A' || letter > 'F') return std::nullopt;
    if (letter == 'C') {
      std::error_code ec;
      auto here = std::filesystem::current_path(ec);
      if (ec) return std::nullopt;
      return here;
    }
    return roots_[letter - 'A'];
  }

  char Current() override { return 'C'; }

 private:
  std::array<std::optional<std::filesystem::path>, 6> roots_;  // A-F; C unused
};

}  // namespace

std::unique_ptr<Drives> MakeDrives() {
  return std::make_unique<RealDrives>();
}

}  // namespace karv
