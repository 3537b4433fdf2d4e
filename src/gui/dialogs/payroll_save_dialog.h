#pragma once

#include <QByteArray>

#include "widgets/dialog_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ordal {

// The in/out record of the save confirmation.
struct PayrollSaveInfo {
  QByteArray Key;           // the agreement key to type again; empty when there is none
  bool IsSorted = false;    // the records are shown sorted
  bool SaveSorted = false;  // out: keep the sorted order in the file
};

// 来盘保存: the agreement key typed once more, and whether the sorted order is kept.
class PayrollSaveDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit PayrollSaveDialog(const PayrollSaveInfo& info, QWidget* parent = nullptr);

  QLabel* lblKey = nullptr;
  QLineEdit* EditKey = nullptr;
  QCheckBox* cbIndex = nullptr;

 protected:
  bool CheckOk() override;

 private:
  QByteArray key_;
};

// True when confirmed; SaveSorted is then filled.
bool ShowLaiPanSaveDialog(PayrollSaveInfo& info);

}  // namespace ordal
