// Printing as both programs do it: the printer control texts, the laser printer's
// initialisation, and the way a printout reaches a printer port as one job.
//
// A printout sends its bytes as it makes them (SendToPrinter); the first bytes start
// the port's job. Between lines it may look for Esc (EscTyped). At the end,
// FinishPrintJob waits while the destination finishes, with Esc there asking whether
// to stop it, and tells on the screen when the job failed or was stopped. Keys typed
// meanwhile never reach the next question.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/ui/ui.h"

namespace karv {

// The control texts a program's printouts use, prepared for the configured printer.
struct PrinterCodes {
  std::string PageEject, CondensedOn, NormalPitch;
};
extern const PrinterCodes kDotMatrixCodes;  // 12, 15, 18
extern const PrinterCodes kLaserCodes;      // ESC &l0H, ESC &k2S, ESC (s10H
// Seven PCL sequences (32 bytes) and then ESC &a1R: 37 bytes, no line end.
extern const std::string kLaserInit;

// One printer port as a program prints on it.
struct PrinterChannel {
  int port = 1;
  std::string held;    // goes out at the head of the next job
  bool inJob = false;  // bytes were sent since the last FinishPrintJob
};

// Keeps bytes (a set-up that prints nothing) for the head of the next printout's job,
// in place of what was kept before.
void HoldForNextJob(PrinterChannel& ch, std::string bytes);
void SendToPrinter(UiContext& ui, PrinterChannel& ch, std::string_view bytes);
// Reads every key typed meanwhile: true when one of them was Esc. The others are dropped.
bool EscTyped(UiContext& ui);

enum class PrintResult { Printed, Failed, Stopped };

// Ends the job. While the destination is still busy a box at `row` says so and the
// keys are watched: Esc asks whether to stop it. A job that failed or was stopped is
// told in a box at `row` with the reason and what was sent, after BeepError. Keys typed
// meanwhile are dropped before the function returns. Without a job it does nothing.
PrintResult FinishPrintJob(UiContext& ui, PrinterChannel& ch, int row);

// A red box of these lines at `row` and "Press Any Key To Continue....": waits for a key
// (type-ahead dropped first) and puts the screen back.
void NoticeUntilKey(UiContext& ui, std::vector<std::string> lines, int row);

// The red box that says a list was not printed and why; waits for a key (type-ahead
// dropped first) and puts the screen back.
void ShowNotPrinted(UiContext& ui, std::string_view reason, int row);

}  // namespace karv
