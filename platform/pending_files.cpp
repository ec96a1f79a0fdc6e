#include "platform/pending_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace karv {

namespace {

constexpr int kSlots = 8;
constexpr size_t kMaxPath = 4096;

struct Slot {
  volatile sig_atomic_t used = 0;  // set last, cleared first: the path is whole when set
  char path[kMaxPath] = {};
};

// Static storage: a signal handler reaches nothing else.
Slot g_slots[kSlots];

}  // namespace

int AddPendingFile(const char* path) {
  const size_t len = std::strlen(path);
  if (len == 0 || len >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].used) continue;
    std::memcpy(g_slots[i].path, path, len + 1);
    g_slots[i].used = 1;
    return i;
  }
  return -1;
}

void ForgetPendingFile(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].used = 0;
}

void RemovePendingFiles() {
  for (Slot& s : g_slots) {
    if (!s.used) continue;
    ::unlink(s.path);
    s.used = 0;
  }
}

}  // namespace karv
