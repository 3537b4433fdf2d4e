#pragma once

#include "app/form_child.h"
#include "records/record_table.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace ordal {

class HeaderValues;
class TDateMaskEdit;
class TWenroDBGrid;

// The document window of a batch account-opening return file (kind 4, ".bth"): the bank's
// answer, read-only, with the persons whose account was opened on the page "成功" and those
// refused on "失败". The status bar follows the active page.
class TFormBatchHuiPan : public TFormChild {
  Q_OBJECT
 public:
  explicit TFormBatchHuiPan(QWidget* parent = nullptr);
  ~TFormBatchHuiPan() override;

  DocumentWindow WindowClass() const override { return DocumentWindow::BatchHuiPan; }
  bool HasData() override;
  QString GetKindText() override;
  RecordTable* GetDataSet() override;
  int GetRecordCount() override;
  QString GetSummaryText() override;
  bool DoOpen(const QString& fileName) override;
  // Sorts the active page and, when chosen, the other page alike; a first field the other
  // page lacks (the failure reason) leaves that page in its order.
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
  QLineEdit* EditBthNbr = nullptr;
  TDateMaskEdit* EditOpnDat = nullptr;
  QLineEdit* EditOpnBrn = nullptr;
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
