// Temporary files being written right now, kept where a signal handler can reach them:
// a program ended by a signal in the middle of a save removes its half-written
// temporary instead of leaving it behind.
//
// A few fixed slots in static storage; adding and removing are plain stores, and
// RemovePendingFiles uses only unlink, so it may run inside a signal handler.
#pragma once

namespace karv {

// The slot now holding path, or -1 when every slot is taken or the path is too long
// (the file is then only swept at a later start-up).
int AddPendingFile(const char* path);
// The file is renamed or gone: forget it. Nothing for -1.
void ForgetPendingFile(int slot);
// Unlinks every pending file. Async-signal-safe.
void RemovePendingFiles();

}  // namespace karv
