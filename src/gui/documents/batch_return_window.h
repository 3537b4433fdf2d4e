#pragma once

#include "documents/return_pages_window.h"

class QLineEdit;

namespace ordal {

class DateMaskEdit;

// The document window of a batch account-opening return file (kind 4, ".bth"): the bank's
// answer, read-only, with the persons whose account was opened on the page "成功" and those
// refused on "失败". The status bar follows the active page.
class BatchReturnWindow : public ReturnPagesWindow {
  Q_OBJECT
 public:
  explicit BatchReturnWindow(QWidget* parent = nullptr);

  WindowKind WindowClass() const override { return WindowKind::BatchReturn; }
  QString GetKindText() override;
  QString GetSummaryText() override;
  void DoPrint() override;
  bool DoOpen(const QString& fileName) override;

  QLineEdit* EditBthNbr = nullptr;
  DateMaskEdit* EditOpnDat = nullptr;
  QLineEdit* EditOpnBrn = nullptr;

 protected:
  void Opened() override;
};

}  // namespace ordal
