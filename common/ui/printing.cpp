#include "common/ui/printing.h"

#include <algorithm>
#include <vector>

namespace karv {

const PrinterCodes kDotMatrixCodes{"\x0c", "\x0f", "\x12"};
const PrinterCodes kLaserCodes{"\x1b&l0H", "\x1b&k2S", "\x1b(s10H"};
const std::string kLaserInit =
    "\x1b&l6D"   // 6 lines per inch
    "\x1b&a66R"  // to row 66
    "\x1b&l0E"   // no top margin
    "\x1b&kS"    // normal pitch
    "\x1b(s0P"   // fixed spacing
    "\x1b(10U"   // PC-8 symbol set
    "\x1b\x39"   // margins cleared
    "\x1b&a1R";  // back to row 1

namespace {

constexpr int kQuietMs = 300;  // a destination that finishes within this shows no box
constexpr int kPollMs = 100;
constexpr size_t kBoxText = 70;

std::string PortName(const PrinterChannel& ch) {
  return "PRINTER LPT" + std::to_string(ch.port) + ":";
}

std::string SentText(const PrintJobState& s) {
  return std::to_string(s.sent) + " OF " + std::to_string(s.total) + " BYTES WERE SENT";
}

// Lines longer than the box are broken at a blank (a long path where it must).
std::vector<std::string> Wrapped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string l : lines) {
    while (l.size() > kBoxText) {
      size_t cut = l.rfind(' ', kBoxText);
      if (cut == std::string::npos || cut == 0) cut = kBoxText;
      out.push_back(l.substr(0, cut));
      l.erase(0, l[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(l);
  }
  return out;
}

// A red box of centred lines from `row` down (its frame one row above and below),
// kept on the screen; the caller puts back what it covered.
SavedRect DrawNotice(UiContext& ui, std::vector<std::string> lines, int row) {
  lines = Wrapped(lines);
  size_t width = 0;
  for (const auto& l : lines) width = std::max(width, l.size());
  const int n = static_cast<int>(lines.size());
  row = std::min(row, kScreenRows - n);
  const int textCol = CentreColumn(static_cast<int>(width));
  const int left = textCol - 3, right = textCol + static_cast<int>(width) + 3;
  SavedRect saved = SaveScreenRect(ui, row - 1, left, row + n, right);
  DrawBox(ui, row - 1, left, row + n, right, attr::RedFrame, attr::White);
  for (int i = 0; i < n; ++i) ShowText(ui, lines[static_cast<size_t>(i)], row + i, 0, attr::White);
  return saved;
}

}  // namespace

void NoticeUntilKey(UiContext& ui, std::vector<std::string> lines, int row) {
  lines.push_back("Press Any Key To Continue....");
  const SavedRect saved = DrawNotice(ui, std::move(lines), row);
  FlushKeyboard(ui);
  ReadKey(ui);
  RestoreScreenRect(ui, saved);
}

namespace {

enum class Answer { Stop, GoOn, Finished };

// Asks whether to stop a job that is still running; the job is watched meanwhile, and
// the question goes away by itself when the job ends. Only Y stops it; N and Esc say
// no; other keys beep.
Answer AskToStop(UiContext& ui, PrinterChannel& ch, int row, PrintJobState& state) {
  const std::string question = " STOP PRINTING? (Y/N): ";
  const SavedRect saved = DrawNotice(ui, {question}, row);
  CursorState& cursor = ui.console().Cursor();
  cursor.row = std::min(row, kScreenRows - 1);
  cursor.col = CentreColumn(static_cast<int>(question.size())) + static_cast<int>(question.size());
  cursor.visible = true;
  FlushKeyboard(ui);
  Answer answer = Answer::GoOn;
  for (;;) {
    if (ui.console().KeyWaiting()) {
      const KeyPress k = ReadKey(ui);
      if (k.ch == 'Y' || k.ch == 'y') {
        answer = Answer::Stop;
        break;
      }
      if (k.ch == 'N' || k.ch == 'n' || k.ch == 27) break;
      BeepShort(ui);
    } else if (ui.machine.printers.FinishJob(ch.port, kPollMs, state)) {
      answer = Answer::Finished;
      break;
    }
  }
  cursor.visible = false;
  RestoreScreenRect(ui, saved);
  return answer;
}

// Returns true when the user stopped the job; state is then the stopped job's.
bool WatchUntilFinished(UiContext& ui, PrinterChannel& ch, int row, PrintJobState& state) {
  Printers& printers = ui.machine.printers;
  if (printers.FinishJob(ch.port, kQuietMs, state)) return false;
  ui.console().Cursor().visible = false;
  SavedRect saved;
  bool drawn = false;
  for (;;) {
    if (drawn) RestoreScreenRect(ui, saved);
    saved = DrawNotice(
        ui,
        {PortName(ch) + " STILL PRINTING - " + SentText(state), "(Press 'ESC' To Stop Printing)"},
        row);
    drawn = true;
    if (EscTyped(ui)) {
      const Answer a = AskToStop(ui, ch, row, state);
      if (a == Answer::Finished) break;
      if (a == Answer::Stop) {
        state = printers.AbandonJob(ch.port);
        RestoreScreenRect(ui, saved);
        return true;
      }
    }
    if (printers.FinishJob(ch.port, kPollMs, state)) break;
  }
  RestoreScreenRect(ui, saved);
  return false;
}

}  // namespace

void HoldForNextJob(PrinterChannel& ch, std::string bytes) {
  ch.held = std::move(bytes);
}

void SendToPrinter(UiContext& ui, PrinterChannel& ch, std::string_view bytes) {
  Printers& printers = ui.machine.printers;
  if (!ch.held.empty()) {
    const std::string held = std::move(ch.held);
    ch.held.clear();
    SendToPrinter(ui, ch, held);
  }
  if (bytes.empty()) return;
  ch.inJob = true;
  // A refusal is told by FinishPrintJob, with the reason the destination gives.
  printers.Write(ch.port, bytes);
}

bool EscTyped(UiContext& ui) {
  bool esc = false;
  while (ui.console().KeyWaiting())
    if (ReadKey(ui).ch == 27) esc = true;
  return esc;
}

PrintResult FinishPrintJob(UiContext& ui, PrinterChannel& ch, int row) {
  PrintResult result = PrintResult::Printed;
  if (!ch.inJob) return result;
  {
    PrintJobState state;
    const bool stopped = WatchUntilFinished(ui, ch, row, state);
    ch.inJob = false;
    if (stopped) {
      result = PrintResult::Stopped;
      NoticeUntilKey(ui, {PortName(ch) + " PRINTING STOPPED - " + SentText(state)}, row);
    } else if (!state.ok) {
      result = PrintResult::Failed;
      BeepError(ui);
      std::vector<std::string> lines{PortName(ch) + " ERROR - THE LIST WAS NOT PRINTED",
                                     state.error.empty() ? "the printer failed" : state.error};
      if (state.sent > 0) lines.push_back(SentText(state));
      NoticeUntilKey(ui, lines, row);
    }
  }
  FlushKeyboard(ui);
  return result;
}

void ShowNotPrinted(UiContext& ui, std::string_view reason, int row) {
  NoticeUntilKey(ui, {"PRINTER LPT1: THE LIST WAS NOT PRINTED", std::string(reason)}, row);
}

}  // namespace karv
