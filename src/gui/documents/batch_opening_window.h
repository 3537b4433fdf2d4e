#pragma once

#include <QDate>

#include "checks/batch_check.h"
#include "documents/data_window.h"

namespace ordal {

// The document window of a batch account-opening data file (kind 3, ".btk"): one grid over the
// records, which are keyed in the batch record dialog. The file carries no agreement, no key
// of its own and no header values.
class BatchOpeningWindow : public DataWindow {
  Q_OBJECT
 public:
  explicit BatchOpeningWindow(QWidget* parent = nullptr);

  // The caption of a new window, with the next running number of this kind.
  void InitNewTitle();

  WindowKind WindowClass() const override { return WindowKind::BatchOpening; }
  QString GetKindText() override;
  bool DoCheck() override;
  bool DoOpen(const QString& fileName) override;
  bool DoSave() override;
  void DoPrint() override;
  int ClipboardKind() override;
  void DoCheckBatch() override;

  // The day the bank opens the accounts, for the identity dates; today when null.
  QDate OpeningDate;

 private:
  bool ShowRecordDialog(RecordCommand command) override;
  BatchCheckOptions checkOptions() const;
};

// A new, numbered batch account-opening window.
BatchOpeningWindow* NewBatchLaiPanWindow();

}  // namespace ordal
