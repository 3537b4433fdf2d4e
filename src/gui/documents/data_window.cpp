#include "documents/data_window.h"

#include "widgets/prompter.h"
#include "widgets/record_grid.h"

namespace ordal {

DataWindow::DataWindow(FileKind kind, const QString& nameField, QWidget* parent)
    : DocumentWindow(kind, parent), table_(Doc().Table()), nameField_(nameField) {}

DataWindow::~DataWindow() {
  // The grid's model must not outlive its view of the table.
  if (grid_ != nullptr) grid_->SetTable(nullptr);
}

RecordGrid* DataWindow::MakeGrid() {
  grid_ = new RecordGrid(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->SetTable(&table_);
  return grid_;
}

bool DataWindow::HasData() { return table_.IsOpen() && table_.RecordCount() > 0; }

RecordTable* DataWindow::GetDataSet() { return &table_; }

int DataWindow::GetRecordCount() { return table_.RecordCount(); }

bool DataWindow::RunChange(const QString& label, const std::function<bool()>& change) {
  BeginChange(label);
  bool changed = false;
  try {
    changed = change();
  } catch (...) {
    EndChange();
    throw;
  }
  EndChange();
  return changed;
}

bool DataWindow::EditRecords(RecordCommand command) {
  const QString label = command == RecordCommand::Add      ? QStringLiteral("添加")
                        : command == RecordCommand::Modify ? QStringLiteral("修改")
                                                           : QStringLiteral("核对");
  if (!RunChange(label, [&] { return ShowRecordDialog(command); })) return false;
  SetModified(true);
  NotifyDocumentState();
  return true;
}

bool DataWindow::DoAdd() { return EditRecords(RecordCommand::Add); }

bool DataWindow::DoModify() {
  if (!HasData()) return false;
  return EditRecords(RecordCommand::Modify);
}

bool DataWindow::DoDelete() {
  if (!HasData()) return false;
  return DeleteSelected(nameField_);
}

bool DataWindow::DoClear() {
  if (!HasData()) return false;
  if (CurrentPrompter().MsgBox(QStringLiteral("确定要清除所有的数据吗？"), MsgKind::Question,
                               MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  RunChange(QStringLiteral("清空"), [this] {
    table_.Clear();
    return true;
  });
  SetModified(true);
  NotifyDocumentState();
  return true;
}

void DataWindow::TellUnchanged() {
  CurrentPrompter().MsgBox(QStringLiteral("文件没有改动，不需要保存."), MsgKind::Information,
                           MsgButtons::Ok);
}

}  // namespace ordal
