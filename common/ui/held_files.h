// The screens around files a program holds to write back: waiting while another copy of
// a program holds one, and saying which file is left as it is and why.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "common/files/file_lock.h"
#include "common/ui/ui.h"

namespace karv {

// Takes the lock of the file that this program (program: "CNFZMR20.EXE") will write.
// While another copy holds it, a box says which program holds it and that this one
// waits; Esc stops the wait and the program goes on without saving the file
// (file.problem then says who holds it). True once the lock is taken, or when none can
// be made here; false after Esc.
bool TakeOrWait(UiContext& ui, HeldFile& file, const std::filesystem::path& name,
                std::string_view program);

// The box that says a file is left as it is, closed with Y, N or Enter:
// "ZMR.CNF CANNOT BE READ (ACCESS DENIED) - NOT CHANGED:"; for a file that another
// copy holds "ZMR.CNF IN USE BY CNFZMR20.EXE ON HOST - NOT SAVED:".
void ShowFileProblem(UiContext& ui, std::string_view name, std::string_view problem, int row);
// The text of that box.
std::string FileProblemText(std::string_view name, std::string_view problem);
// At a save that leaves the file as it is, the box says so whatever the problem:
// "ZMR.CNF CANNOT BE READ (ACCESS DENIED) - NOT SAVED:".
std::string UnsavedFileText(std::string_view name, std::string_view problem);

// A save's failure, for a box: "INVNTORY.DAT NOT SAVED - DISK FULL: OLD FILE KEPT:"
// (status: the file layer's status number; the reason cut to fit the box).
std::string SaveFailureText(std::string_view name, int status);
// The longest reason a box shows.
constexpr size_t kBoxReasonWidth = 30;

}  // namespace karv
