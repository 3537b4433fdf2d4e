#pragma once

#include <QByteArray>

#include <optional>

#include "records/currency.h"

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
  // out: the count and amount the batch should add up to (应发笔数, 应发金额), when typed
  std::optional<int> ExpectedCount;
  std::optional<Currency> ExpectedAmount;
};

// 来盘保存: the agreement key typed once more, and whether the sorted order is kept.
class PayrollSaveDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit PayrollSaveDialog(const PayrollSaveInfo& info, QWidget* parent = nullptr);

  QLabel* lblKey = nullptr;
  QLineEdit* EditKey = nullptr;
  QCheckBox* cbIndex = nullptr;
  QLineEdit* EditCount = nullptr;   // 应发笔数, may stay empty
  QLineEdit* EditAmount = nullptr;  // 应发金额, may stay empty

  // What the two boxes hold; nullopt for an empty box. Valid after CheckOk.
  std::optional<int> ExpectedCount() const;
  std::optional<Currency> ExpectedAmount() const;

 protected:
  bool CheckOk() override;
  // Enter on the check box confirms, as everywhere in the dialog but in its edit boxes.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QByteArray key_;
};

// True when confirmed; SaveSorted is then filled.
bool ShowLaiPanSaveDialog(PayrollSaveInfo& info);

}  // namespace ordal
