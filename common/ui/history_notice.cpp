#include "common/ui/history_notice.h"

namespace karv {

void TellHistoryProblem(UiContext& ui, int row) {
  const std::string problem = ui.History.TakeProblem();
  if (problem.empty()) return;
  BeepError(ui);
  FlushKeyboard(ui);  // keys typed while the save worked answer nothing
  AskYesNoBox(ui, problem.substr(0, 70) + ":", row);
}

}  // namespace karv
