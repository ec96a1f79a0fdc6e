// ZMR.CNF and MORETAX.DAT as one run of the reconfigure program holds them: locked from
// the first load to the launch, so that a second copy on the same folder waits instead
// of losing one copy's save to the other's; and, when the program is left without a
// launch, a report for the shell of what was and was not saved.
#pragma once
#include <string>

#include "reconfig/reconfig.h"
#include "reconfig/store.h"

namespace karv {

// Takes both locks (waiting while another copy holds them, Esc to go on without saving
// them), loads the settings and says which file is left as it is and why; a folder
// where no file can be saved is named in a box closed by any key. True when something
// was shown over the screen.
bool OpenSettingsFiles(Reconfig& rc);

// Before a launch saves: each file that the save leaves as it is (another copy holds it,
// it could not be read, the folder takes no file) is named again, in a box closed with
// Y, N or Enter, since what was changed in it here is not saved.
void TellUnsavedFiles(Reconfig& rc);

// Lets go of both locks, for the next program to take; and takes them again when that
// program could not be started (a file another copy took meanwhile is then in use).
void ReleaseSettingsFiles(Reconfig& rc);
void RetakeSettingsFiles(Reconfig& rc);

// What a program leaving without a launch tells the shell: which files the save wrote,
// which it left and why. why says why nothing was started.
std::string LeavingReport(const Reconfig& rc, const SaveOutcome& saved, const std::string& why);

}  // namespace karv
