#pragma once

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace ordal {

// 文本文件分隔符: the choice of a text file's separator, TAB by default.
class SeparatorBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit SeparatorBox(QWidget* parent = nullptr);

  // TAB, ",", ";" or "|" after the checked button; a blank when none is.
  char Separator() const;
  // A file that is not text has no separator: no button checked, none to check.
  void Withdraw();
  // The one separator a form allows: checked, and no other to choose.
  void Fix(char separator);
  // Checks the button of a separator the person may choose; anything else changes nothing.
  void Choose(char separator);

  QRadioButton* rbTab = nullptr;
  QRadioButton* rbComma = nullptr;
  QRadioButton* rbSemicolon = nullptr;
  QRadioButton* rbVLine = nullptr;

 private:
  QRadioButton* buttonOf(char separator) const;  // nullptr for none

  QButtonGroup* buttons_ = nullptr;
};

}  // namespace ordal
