// Where a file of the business folder really is, and a way to it that cannot be bent
// between the look and the use.
//
// The business folder is the current directory, taken by its real path (a folder
// reached through a link, ~/shop -> /mnt/disk/shop, is the folder itself). A name in
// it may pass through symbolic links as long as each one leads to a place inside the
// folder, or inside one of the folders the user's own settings file allows with
// `link_folders = /mnt/data:/srv/shop`. A link that leads anywhere else is refused
// (status::LinkOutside), so that a folder from someone else cannot have a save, a read
// or a print reach the user's own files.
//
// A name outside the business folder (a drive folder, a printer file the user's own
// settings name) is used as it stands, its links followed.
//
// The entry comes with a descriptor of its real folder, opened part by part without
// following any link (openat2 with RESOLVE_BENEATH where the kernel has it): every
// later step (open, create, rename) works inside that descriptor and opens the entry
// itself with O_NOFOLLOW, so a link put in between cannot lead out.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace karv {

class FolderEntry {
 public:
  FolderEntry() = default;
  FolderEntry(FolderEntry&& other) noexcept { *this = std::move(other); }
  FolderEntry& operator=(FolderEntry&& other) noexcept;
  ~FolderEntry() { Close(); }
  void Close();

  // The entry's real folder (an O_PATH descriptor), -1 when nothing is located.
  int dirFd() const { return dirFd_; }
  // The entry's name in that folder: no slash, no link (it may not exist yet).
  const std::string& name() const { return name_; }
  // Folder and name as one path, for messages and for the pending-files list.
  const std::filesystem::path& path() const { return path_; }

 private:
  friend int LocateEntry(const std::filesystem::path& name, FolderEntry& entry);
  int dirFd_ = -1;
  std::string name_;
  std::filesystem::path path_;
};

// Locates the name, following its links. 0, status::LinkOutside for a link that leads
// out of the business folder, or the status of the failure (errno then says what the
// system said: ENOENT for a missing folder on the way, ELOOP for a loop of links).
int LocateEntry(const std::filesystem::path& name, FolderEntry& entry);

// Locates the name and opens it with openat(flags | O_NOFOLLOW); a link put at the
// name after the look is looked at afresh. 0 and fd open, or the status (errno set).
int OpenInFolder(const std::filesystem::path& name, int flags, unsigned mode, int& fd);

// The folders links may lead to besides the business folder, from the user's own
// settings file (link_folders), as real paths.
std::vector<std::filesystem::path> AllowedLinkFolders();

// The link refused last in this program, "ZMR.CNF leads to /home/u/.bashrc, outside the
// business folder"; and each one refused since the program started (without
// repetitions), for the shell once the program ends.
std::string LastLinkRefusal();
std::vector<std::string> LinkRefusals();
// Where the link refused last leads ("/home/u/.bashrc").
std::string LastLinkTarget();

}  // namespace karv
