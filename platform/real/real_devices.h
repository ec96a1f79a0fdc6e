// The real devices of the machine besides the terminal: the speaker (ALSA or the
// terminal bell), the system clock, the printer ports, the drive letters and
// program start. Each factory reads its settings once, through MachineSetting (the
// KARV_* variables, then the settings files).
//
// Settings:
//   KARV_SOUND    tones (default) | bell | off | wav:PATH
//   KARV_CLOCK    refuse: every SetDate/SetTime refuses without touching the system
//   KARV_LPT1..3  file:PATH | PATH | device:PATH | command:PROGRAM ARGS...
//   KARV_DRIVE_A..F  the directory the drive letter stands for (C is always the
//                 current directory)
#pragma once
#include <functional>
#include <memory>

#include "platform/devices.h"

namespace karv {

// terminalBell(hz, ms) rings the terminal's bell for a tone when no sound device answers
// (hz 0: the plain beep of Bell()).
std::unique_ptr<Speaker> MakeSpeaker(std::function<void(int hz, int ms)> terminalBell);
std::unique_ptr<Clock> MakeClock();
std::unique_ptr<Printers> MakePrinters();
std::unique_ptr<Drives> MakeDrives();
// How the terminal goes to the program that replaces this one.
struct TerminalHandOff {
  // For a program of the suite (IsSuiteProgram): the terminal stays as it is, and the
  // note returned goes to that program; an empty note or no function: given back.
  std::function<std::string()> keep;
  std::function<void()> release;  // gives the terminal back first, for any other program
  std::function<void()> retake;   // takes it again when a start after release failed
};
std::unique_ptr<Launcher> MakeLauncher(TerminalHandOff handOff);
// A launcher that always gives the terminal back first.
std::unique_ptr<Launcher> MakeLauncher(std::function<void()> releaseTerminal,
                                       std::function<void()> retakeTerminal);

}  // namespace karv
