#pragma once

#include <QDate>
#include <QStringList>

#include <cstdint>

#include "checks/batch_check.h"
#include "documents/document_window.h"
#include "records/currency.h"
#include "records/record_table.h"

namespace ordal {

class RecordGrid;
enum class BatchDialogMode;

// The document window of a batch account-opening data file (kind 3, ".btk"): one grid over the
// records, which are keyed in the batch record dialog. The file carries no agreement, no key
// of its own and no header values.
class BatchOpeningWindow : public DocumentWindow {
  Q_OBJECT
 public:
  explicit BatchOpeningWindow(QWidget* parent = nullptr);
  ~BatchOpeningWindow() override;

  // The opened file's version; 0 for a new window or an XML file.
  int32_t LoadedVersion() const { return Doc().Version(); }

  // The caption of a new window, with the next running number of this kind.
  void InitNewTitle();

  WindowKind WindowClass() const override { return WindowKind::BatchOpening; }
  bool HasData() override;
  QString GetKindText() override;
  RecordTable* GetDataSet() override;
  int GetRecordCount() override;
  bool DoAdd() override;
  bool DoModify() override;
  bool DoDelete() override;
  bool DoClear() override;
  bool DoCheck() override;
  bool DoOpen(const QString& fileName) override;
  bool DoSave() override;
  void DoPrint() override;
  RecordGrid* GetGrid() override { return grid_; }
  int ClipboardKind() override;
  bool CanCheckBatch() const override { return true; }
  void DoCheckBatch() override;

  RecordTable& Table() { return table_; }
  // The day the bank opens the accounts, for the identity dates; today when null.
  QDate OpeningDate;
  RecordGrid* Grid() const { return grid_; }

 private:
  bool runRecordDialog(BatchDialogMode mode);
  BatchCheckOptions checkOptions() const;

  RecordTable& table_;  // the document's
  RecordGrid* grid_ = nullptr;
  QStringList passedWarnings_;  // the check's warnings the clerk saved over
};

// A new, numbered batch account-opening window.
BatchOpeningWindow* NewBatchLaiPanWindow();

}  // namespace ordal
