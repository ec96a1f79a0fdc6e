// Sounds, printer status, equipment, ticks, cursor shape and key reading.
#include "common/ui/ui.h"

namespace karv {

// Uses the shared refusal constants, unlike the other two signals, which have their notes written
// in place.
void BeepShort(UiContext& ui) {
  ui.machine.speaker.Tone(kRefusalHz, kRefusalTicks);
}

void BeepError(UiContext& ui) {
  ui.machine.speaker.Tone(75, 4);
  ui.machine.speaker.Tone(55, 5);
}

void BeepDone(UiContext& ui) {
  ui.machine.speaker.Tone(400, 1);
  ui.machine.speaker.Tone(600, 1);
  ui.machine.speaker.Tone(810, 1);
}

bool PrinterReady(UiContext& ui, int printer) {
  // Numbers outside 1 to 3 count as not ready and never reach the port.
  if (printer < 1 || printer > 3) return false;
  const uint8_t s = ui.machine.printers.Status(printer);
  using namespace printer_status;
  // One fault bit is enough to refuse, and a printer without faults must also report itself
  // selected.
  return (s & (TimeOut | IoError | OutOfPaper)) == 0 && (s & Selected) != 0;
}

Equipment GetEquipment(UiContext& ui) {
  Equipment e;
  e.printers = ui.machine.printers.PortCount();
  return e;
}

void WaitTicks(UiContext& ui, int ticks) {
  // Zero or a negative count returns at once, without asking the clock.
  if (ticks > 0) ui.machine.clock.WaitTicks(ticks);
}

CursorShape GetCursorShape(UiContext& ui) {
  const CursorState& c = ui.console().Cursor();
  CursorShape shape{c.visible, c.startLine, c.endLine};
  // Raises lastLine when the cursor ends below it, so that endLine never exceeds lastLine in the
  // result.
  if (shape.endLine > shape.lastLine) shape.lastLine = shape.endLine;
  return shape;
}

namespace {
// The grey cursor block reports E0h; it counts as the keypad key.
KeyPress AsKeypad(KeyPress k) {
  // With scan code 0 the E0h is a character of its own and stays as it is.
  if (k.ch == 0xE0 && k.scan != 0) k.ch = 0;
  return k;
}
}  // namespace

KeyPress ReadKey(UiContext& ui) {
  return AsKeypad(ui.console().ReadKey());
}

KeyInput ReadKeyOrPaste(UiContext& ui) {
  KeyInput in = ui.console().ReadKeyOrPaste();
  // The same change as in ReadKey, so callers see one form of the cursor keys from either
  // function.
  in.key = AsKeypad(in.key);
  return in;
}

void FlushKeyboard(UiContext& ui) {
  ui.console().FlushKeyboard();
}

KeyPress ReadFreshKey(UiContext& ui) {
  // Keys typed ahead are dropped first, so an earlier keystroke cannot serve as the answer.
  FlushKeyboard(ui);
  return ReadKey(ui);
}

}  // namespace karv
