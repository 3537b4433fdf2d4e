#pragma once

#include "documents/return_pages_window.h"
#include "records/currency.h"

class QComboBox;
class QLineEdit;

namespace ordal {

// The document window of a payroll or withholding return file (kind 2, ".agh"): the bank's
// answer, read-only, with the succeeded records on the page "成功" and the failed ones on
// "失败". The status bar follows the active page.
class PayrollReturnWindow : public ReturnPagesWindow {
  Q_OBJECT
 public:
  explicit PayrollReturnWindow(QWidget* parent = nullptr);

  // The succeeded records' zTrxAmt; the failed records' zTrxAmt (成功金额) and zCprAmt (原始金额).
  Currency SuccTotal() const { return Doc().Totals().Amount; }
  Currency FailTransactedTotal() const { return Doc().Totals().Transacted; }
  Currency FailOriginalTotal() const { return Doc().Totals().Original; }

  WindowKind WindowClass() const override { return WindowKind::PayrollReturn; }
  QString GetKindText() override;
  QString GetSummaryText() override;
  // 打开其他 › DBF格式银行返回文件: the bank's DBF pair in a folder the person picks, into this
  // fresh window; false when cancelled, when the folder holds no pair (which is said) or when
  // the read failed.
  bool OpenOldDBFReturn();
  void DoPrint() override;

  QComboBox* cbCcyNbr = nullptr;
  QLineEdit* EditYear = nullptr;
  QLineEdit* EditPayRmk = nullptr;

 protected:
  void Opened() override;
};

}  // namespace ordal
