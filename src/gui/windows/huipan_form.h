#pragma once

#include "app/form_child.h"
#include "records/currency.h"
#include "records/record_table.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace ordal {

class HeaderValues;
class TWenroDBGrid;

// The document window of a payroll or withholding return file (kind 2, ".agh"): the bank's
// answer, read-only, with the succeeded records on the page "成功" and the failed ones on
// "失败". The status bar follows the active page.
class TFormHuiPan : public TFormChild {
  Q_OBJECT
 public:
  explicit TFormHuiPan(QWidget* parent = nullptr);
  ~TFormHuiPan() override;

  Currency SuccTotal;            // the succeeded records' zTrxAmt
  Currency FailTransactedTotal;  // the failed records' zTrxAmt (成功金额)
  Currency FailOriginalTotal;    // the failed records' zCprAmt (原始金额)

  DocumentWindow WindowClass() const override { return DocumentWindow::HuiPan; }
  bool HasData() override;
  QString GetKindText() override;
  RecordTable* GetDataSet() override;
  int GetRecordCount() override;
  QString GetSummaryText() override;
  bool DoOpen(const QString& fileName) override;
  // Sorts the active page and, when chosen, the other page alike; a first field the other
  // page lacks leaves that page in its order.
  bool DoSort() override;

  // The page "成功" (0) or "失败" (1).
  bool IsSuccPageActive() const;
  void ShowPage(int page);

  RecordTable& SuccTable() { return succ_; }
  RecordTable& FailTable() { return fail_; }
  TWenroDBGrid* SuccGrid() const { return succGrid_; }
  TWenroDBGrid* FailGrid() const { return failGrid_; }

  QComboBox* cbCnvNbr = nullptr;
  QLineEdit* EditCnvNam = nullptr;
  QComboBox* cbCcyNbr = nullptr;
  QLineEdit* EditYear = nullptr;
  QLineEdit* EditPayRmk = nullptr;
  QTabWidget* PageControl1 = nullptr;

 private:
  void buildForm();
  void fillHeader(const HeaderValues& header);
  void PageControl1Change(int page);

  RecordTable succ_;
  RecordTable fail_;
  TWenroDBGrid* succGrid_ = nullptr;
  TWenroDBGrid* failGrid_ = nullptr;
};

}  // namespace ordal
