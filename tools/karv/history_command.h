// karv history and karv undo: the versions of the suite's files that saves replaced
// (common/files/history.h), listed, and one put back.
//
//   karv history [FOLDER]        every version kept in FOLDER (default: the current one)
//   karv undo FILE [VERSION]     FILE put back to VERSION (its stamp as the list shows
//                                it, or 1 for the newest, 2 for the one before ...;
//                                default: the newest)
//
// An undo is a save like any other: the file it replaces is kept as a version, so an
// undo is undone the same way. It is refused while a program of the suite holds the
// file.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace karv {

// What changed from one version of a suite file to the file that replaced it, in a
// word: "3 lines differ" (ZMR.CNF), "2 codes differ" (MORETAX.DAT), "5 entries differ"
// (INVNTORY.DAT), "1 line differs" (a packing list), or "same".
std::string ChangeBetween(const std::string& dosName, const std::string& older,
                          const std::string& newer);

// The listing of karv history; false when there is nothing kept.
bool ListHistory(const std::filesystem::path& folder, FILE* out);

struct UndoResult {
  int status = 0;      // 0 put back; 1 refused or failed
  std::string report;  // one line for the user
};
UndoResult UndoFile(const std::filesystem::path& file, const std::string& version, Clock& clock);

// The subcommands; args are the words after "history" or "undo". Exit status.
int RunHistoryCommand(const std::vector<std::string>& args);
int RunUndoCommand(const std::vector<std::string>& args);

}  // namespace karv
