#include "platform/real/suite_program.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace karv {

namespace {

// The note's name and text; the number after "hand-over" changes whenever what one
// program hands the next changes, so that programs of two builds never mix.
constexpr char kNoteName[] = "KARV";
constexpr char kNoteText[] = "terminal hand-over 1";
constexpr uint32_t kNoteType = 1;

struct SuiteNote {
  uint32_t nameSize, textSize, type;
  char name[(sizeof kNoteName + 3) / 4 * 4];
  char text[(sizeof kNoteText + 3) / 4 * 4];
};

// In a note section of its own, which the linker puts in a PT_NOTE segment.
[[gnu::used, gnu::section(".note.karv"), gnu::aligned(4)]] const SuiteNote kSuiteNote = {
    sizeof kNoteName, sizeof kNoteText, kNoteType, "KARV", "terminal hand-over 1"};

// A segment of notes is small; anything larger is not ours.
constexpr uint64_t kMaxNotes = 64 * 1024;

bool ReadAt(int fd, uint64_t offset, void* to, size_t n) {
  return pread(fd, to, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

bool HasSuiteNote(std::string_view notes) {
  size_t at = 0;
  while (notes.size() - at >= 12) {
    uint32_t head[3];
    std::memcpy(head, notes.data() + at, sizeof head);
    const size_t name = at + 12, text = name + (head[0] + 3) / 4 * 4;
    const size_t next = text + (head[1] + 3) / 4 * 4;
    if (head[0] > kMaxNotes || head[1] > kMaxNotes || next > notes.size()) return false;
    if (head[2] == kNoteType && head[0] == sizeof kNoteName && head[1] == sizeof kNoteText &&
        notes.substr(name, sizeof kNoteName) == std::string_view(kNoteName, sizeof kNoteName) &&
        notes.substr(text, sizeof kNoteText) == std::string_view(kNoteText, sizeof kNoteText))
      return true;
    at = next;
  }
  return false;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool IsSuiteProgram(const std::filesystem::path& file) {
  // Never blocks: a FIFO or a device under a program's name is no program of ours.
  Fd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  Elf64_Ehdr eh{};
  if (!ReadAt(fd.get(), 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr))
    return false;
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    if (!ReadAt(fd.get(), eh.e_phoff + uint64_t{i} * sizeof ph, &ph, sizeof ph)) return false;
    if (ph.p_type != PT_NOTE || ph.p_filesz > kMaxNotes) continue;
    std::vector<char> notes(ph.p_filesz);
    if (!ReadAt(fd.get(), ph.p_offset, notes.data(), notes.size())) return false;
    if (HasSuiteNote(std::string_view(notes.data(), notes.size()))) return true;
  }
  return false;
}

}  // namespace karv
