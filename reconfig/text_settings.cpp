#include "reconfig/text_settings.h"

#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace karv {

namespace {

constexpr std::string_view kReplaceBanner =
    "   CHANGE or DELETE ABOVE TEXT - REPLACE WITH YOUR OWN   ";

// Runs edit(i) for lines 0 .. count - 1 in the order the exit keys ask for: Up goes
// back a line (on the first line: BeepShort and the same line again), F1 and F10
// leave at once, every other key goes on. True when the last line was passed.
template <class Edit>
bool EditLines(Reconfig& rc, int count, bool pageUpIsUp, Edit edit) {
  int i = 0;
  while (i < count) {
    edit(i);
    const int key = rc.LastKey;
    if (key == lastkey::F1 || key == lastkey::F10) return false;
    if (key == lastkey::Up || (pageUpIsUp && key == lastkey::PgUp)) {
      if (i == 0)
        BeepShort(rc);
      else
        --i;
    } else {
      ++i;
    }
  }
  return true;
}

// The category and terms screens hand F1 / F10 back in Answer as well.
void AnswerLeavingKey(Reconfig& rc) {
  rc.Answer = ExtendedKeyText(static_cast<uint8_t>(-rc.LastKey));
}

void StartScreen(Reconfig& rc) {
  NewScreen(rc);
  StatusBar(rc);
}

}  // namespace

void CategoryNamesEditor(Reconfig& rc) {
  constexpr int kWidth = 11, kCol = 54;
  StartScreen(rc);
  DrawBox(rc, 2, 24, 4, 56, attr::CyanFrame, attr::White);
  ShowText(rc, " RENAME ALL SALES CATEGORIES ", 3, 25, attr::White);
  DrawBox(rc, 6, 11, 21, 69, attr::CyanFrame, attr::White);
  for (int k = 1; k <= kCategories; ++k)
    ShowText(rc, "Enter New Name For Sales Category #" + std::to_string(k) + ":  -----------",
             k + 7, 15, attr::Grey);
  // Categories 1-11 are shown without their padding; category 12 is shown as stored,
  // so after a finished visit its padding blanks the dashes behind it.
  for (int k = 1; k <= kCategories; ++k) {
    std::string& entry = rc.Settings[CategoryNameEntry(k)];
    entry = entry.substr(0, kWidth);
    ShowText(rc, k == 12 ? entry : TrimRight(entry), k + 7, kCol, attr::White);
  }

  bool finished = EditLines(rc, kCategories, false, [&](int i) {
    std::string& entry = rc.Settings[CategoryNameEntry(i + 1)];
    std::string value = entry;
    InputField(rc, value, kWidth, i + 8, kCol, charclass::All, false, attr::Yellow);
    entry = TrimRight(value);
  });
  if (!finished) {
    AnswerLeavingKey(rc);
    return;
  }
  for (int k = 1; k <= kCategories; ++k) {
    std::string& entry = rc.Settings[CategoryNameEntry(k)];
    entry = Fit(entry, kWidth, ' ');
  }
}

void TermsEditor(Reconfig& rc) {
  constexpr int kWidth = 25, kCol = 46;
  StartScreen(rc);
  DrawBox(rc, 2, 22, 4, 57, attr::CyanFrame, attr::White);
  ShowText(rc, " CHANGE THE TERMS & CONDITIONS ", 3, 0, attr::White);
  DrawBox(rc, 7, 7, 18, 75, attr::CyanFrame, attr::White);
  for (int i = 1; i <= kTermsChoices; ++i)
    ShowText(rc, "Enter New Terms For Selection #" + std::to_string(i) + ":", i + 7, 11,
             attr::Grey);
  for (int n = 1; n <= kTermsChoices; ++n) {
    std::string& entry = rc.Settings[TermsEntry(n)];
    entry = TrimRight(entry).substr(0, kWidth);
    ShowText(rc, entry, n + 7, kCol, attr::White);
  }

  bool finished = EditLines(rc, kTermsChoices, false, [&](int i) {
    std::string& entry = rc.Settings[TermsEntry(i + 1)];
    std::string value = entry;
    InputField(rc, value, kWidth, i + 8, kCol, charclass::All, false, attr::Yellow);
    entry = TrimRight(value);
  });
  if (!finished) {
    AnswerLeavingKey(rc);
    return;
  }
  // Letters a-z only: the CP437 accented letters keep their case, as the main program
  // compares the stored terms byte for byte.
  for (int n = 1; n <= kTermsChoices; ++n) {
    std::string& entry = rc.Settings[TermsEntry(n)];
    entry = Fit(UpperAscii(entry), kWidth, ' ');
  }
}

void PageHeaderEditor(Reconfig& rc) {
  constexpr int kWidth = 78, kCol = 2;
  StartScreen(rc);
  DrawBox(rc, 2, 5, 4, 76, attr::White, attr::White);
  DrawBox(rc, 6, 1, 15, 81, attr::White, attr::White);
  DrawBox(rc, 19, 9, 21, 72, attr::RedFrame, attr::White);
  ShowText(rc, "(All Above Entries Will Be Auto-Centered On ALL Print Outs)", 17, 0,
           attr::GreyOnBlue);
  ShowText(rc, kReplaceBanner, 20, 12, attr::White);
  ShowText(rc, "HEADER DATA - YOUR NAME, ADDRESS & TELEPHONE", 3, 0, attr::White);

  // Grey dashes mark the room left on the line. A value longer than the field (a
  // hand-edited ZMR.CNF) is shown cut, as the editor will cut it.
  auto showLine = [&](int n) {
    const int row = n + 7;
    ShowText(rc, std::string(kWidth, '-'), row, kCol, attr::Grey);
    ShowText(rc, TrimRight(rc.Settings[HeadingLineEntry(n)]).substr(0, kWidth), row, kCol,
             attr::White);
  };
  for (int n = 1; n <= kPageTextLines; ++n) showLine(n);

  EditLines(rc, kPageTextLines, true, [&](int i) {
    const int n = i + 1;
    std::string value = rc.Settings[HeadingLineEntry(n)];
    InputField(rc, value, kWidth, n + 7, kCol, charclass::All, false, attr::Yellow);
    rc.Settings[HeadingLineEntry(n)] = value;
    showLine(n);
  });
}

void PageFooterEditor(Reconfig& rc) {
  constexpr int kWidth = 66, kCol = 12;
  StartScreen(rc);
  DrawBox(rc, 2, 5, 4, 76, attr::White, attr::White);
  DrawBox(rc, 6, 1, 15, 80, attr::White, attr::White);
  for (int i = 1; i <= kPageTextLines; ++i)
    ShowText(rc, "Line #" + std::to_string(i) + ":", i + 7, 3, attr::Yellow);
  DrawBox(rc, 19, 9, 21, 72, attr::RedFrame, attr::White);
  ShowText(rc, kReplaceBanner, 20, 12, attr::White);
  ShowText(rc, "FOOTER DATA - MOTTOS, THANK YOU MESSAGES, ETC.", 3, 0, attr::White);
  for (int n = 1; n <= kPageTextLines; ++n)
    ShowText(rc, Fit(rc.Settings[FooterLineEntry(n)], kWidth, '-'), n + 7, kCol, attr::White);

  EditLines(rc, kPageTextLines, false, [&](int i) {
    const int n = i + 1;
    std::string value = rc.Settings[FooterLineEntry(n)];
    InputField(rc, value, kWidth, n + 7, kCol, charclass::All, false, attr::White);
    rc.Settings[FooterLineEntry(n)] = value;
  });
}

}  // namespace karv
