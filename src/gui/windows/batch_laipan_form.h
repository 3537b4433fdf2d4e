#pragma once

#include <cstdint>

#include "app/form_child.h"
#include "records/currency.h"
#include "records/record_table.h"

namespace ordal {

class TWenroDBGrid;
enum class BatchDialogMode;

// The document window of a batch account-opening data file (kind 3, ".btk"): one grid over the
// records, which are keyed in the batch record dialog. The file carries no agreement, no key
// of its own and no header values.
class TFormBatchLaiPan : public TFormChild {
  Q_OBJECT
 public:
  explicit TFormBatchLaiPan(QWidget* parent = nullptr);
  ~TFormBatchLaiPan() override;

  int32_t LoadedVersion = 0;  // the opened file's version; 0 for a new window or an XML file

  // The caption of a new window, with the next running number of this kind.
  void InitNewTitle();

  DocumentWindow WindowClass() const override { return DocumentWindow::BatchLaiPan; }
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
  bool DoImportExcel() override;
  bool DoImportText() override;
  bool DoExportExcel() override;
  bool DoExportText() override;
  void DoPrint() override;

  RecordTable& Table() { return table_; }
  TWenroDBGrid* Grid() const { return grid_; }

 private:
  bool runRecordDialog(BatchDialogMode mode);

  RecordTable table_;
  TWenroDBGrid* grid_ = nullptr;
};

// A new, numbered batch account-opening window.
TFormBatchLaiPan* NewBatchLaiPanWindow();

}  // namespace ordal
