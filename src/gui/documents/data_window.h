#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "documents/document_window.h"
#include "records/file_kind.h"
#include "records/record_table.h"

namespace ordal {

class RecordGrid;

// The base of the windows of a data file the clerk keys (payroll, withholding, batch account
// opening): one editable grid over the document's records, which the window adds, changes,
// deletes, clears and checks as a whole batch before a save.
class DataWindow : public DocumentWindow {
  Q_OBJECT
 public:
  ~DataWindow() override;

  // The opened file's version; 0 for a new document.
  int32_t LoadedVersion() const { return Doc().Version(); }

  bool HasData() override;
  RecordTable* GetDataSet() override;
  int GetRecordCount() override;
  bool DoAdd() override;
  bool DoModify() override;
  bool DoDelete() override;
  bool DoClear() override;
  RecordGrid* GetGrid() override { return grid_; }
  bool CanCheckBatch() const override { return true; }

  RecordTable& Table() { return table_; }
  RecordGrid* Grid() const { return grid_; }

 protected:
  enum class RecordCommand { Add, Modify, Check };

  // nameField: the field whose value names a record in the delete question.
  DataWindow(FileKind kind, const QString& nameField, QWidget* parent);

  // The record dialog of the command over the table; whether it changed the records.
  virtual bool ShowRecordDialog(RecordCommand command) = 0;
  // The command's dialog as one undo step; a change marks the document modified.
  bool EditRecords(RecordCommand command);

  // The grid over the records, in the window, before its columns are set up.
  RecordGrid* MakeGrid();
  // A save found nothing to write: said so.
  static void TellUnchanged();

  RecordTable& table_;  // the document's
  RecordGrid* grid_ = nullptr;
  QStringList passedWarnings_;  // the check's warnings the clerk saved over

 private:
  // One undo step named label around the change, ended also when it throws; what the change
  // returns (whether it changed the records).
  bool RunChange(const QString& label, const std::function<bool()>& change);

  QString nameField_;
};

}  // namespace ordal
