#pragma once

#include "windows/return_pages_form.h"

class QLineEdit;

namespace ordal {

class HeaderValues;
class TDateMaskEdit;

// The document window of a batch account-opening return file (kind 4, ".bth"): the bank's
// answer, read-only, with the persons whose account was opened on the page "成功" and those
// refused on "失败". The status bar follows the active page.
class TFormBatchHuiPan : public TReturnPagesForm {
  Q_OBJECT
 public:
  explicit TFormBatchHuiPan(QWidget* parent = nullptr);

  DocumentWindow WindowClass() const override { return DocumentWindow::BatchHuiPan; }
  QString GetKindText() override;
  QString GetSummaryText() override;
  void DoPrint() override;
  bool DoOpen(const QString& fileName) override;

  QLineEdit* EditBthNbr = nullptr;
  TDateMaskEdit* EditOpnDat = nullptr;
  QLineEdit* EditOpnBrn = nullptr;

 protected:
  void Opened(TStandardFileOpr& op) override;

 private:
  void buildForm();
  void fillHeader(const HeaderValues& header);
};

}  // namespace ordal
