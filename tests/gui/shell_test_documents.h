#pragma once

// Document windows of each sort for the shell's tests, with a small record table.

#include <QStringList>

#include <stdexcept>

#include "documents/document_window.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal::testing {

class TestDocument : public DocumentWindow {
 public:
  explicit TestDocument(WindowKind sort, bool hasData = false) : sort_(sort), hasData_(hasData) {}

  WindowKind WindowClass() const override { return sort_; }
  bool HasData() override { return hasData_; }
  QString GetKindText() override {
    return sort_ == WindowKind::Unknown ? DocumentWindow::GetKindText()
                                        : QStringLiteral("测试%1").arg(int(sort_));
  }
  RecordTable* GetDataSet() override {
    if (OtherTable != nullptr) return OtherTable;
    return table_.IsOpen() ? &table_ : nullptr;
  }
  int GetRecordCount() override { return table_.IsOpen() ? table_.RecordCount() : 0; }
  // The total the status bar is to show.
  Currency ShownTotal;
  Currency TotalAmount() const override { return ShownTotal; }

  bool DoOpen(const QString& fileName) override {
    opened.append(fileName);
    if (openLog != nullptr) openLog->append(fileName);
    if (!acceptOpen) return false;
    Doc().SetFileName(fileName);
    return DocumentWindow::DoOpen(fileName);
  }
  bool DoSave() override {
    ++saves;
    if (saveThrows) throw std::runtime_error("disk");
    if (saveResult) {
      SetModified(false);
      Doc().SetNew(false);
    }
    return saveResult;
  }
  bool DoAdd() override {
    ++adds;
    if (!failure.isEmpty()) throw OrdalError(failure);
    return true;
  }

  // Fields 户名 (xEacNam), 账号 (xEacNbr) and 金额 (xTrxAmt), one record per row given.
  void FillTable(const QList<std::tuple<QString, QString, QString>>& rows) {
    table_.ClearFields();
    table_.AddField(FieldDef{"xEacNam", FieldType::Text, 30, QStringLiteral("户名"), 10, {}});
    table_.AddField(FieldDef{"xEacNbr", FieldType::Text, 20, QStringLiteral("账号"), 10, {}});
    table_.AddField(
        FieldDef{"xTrxAmt", FieldType::Currency, 0, QStringLiteral("金额"), 10, "#,##0.00"});
    table_.Open();
    for (const auto& [name, account, amount] : rows) {
      table_.Append();
      table_.SetAsText(0, ToGbk(name));
      table_.SetAsText(1, ToGbk(account));
      table_.SetAsText(2, amount.toLatin1());
      table_.Post();
    }
    table_.First();
  }
  RecordTable& Table() { return table_; }

  QStringList opened;
  QStringList* openLog = nullptr;  // outlives a window that refuses its file
  bool acceptOpen = true;
  bool saveResult = true;
  bool saveThrows = false;  // DoSave fails with an error that is no OrdalError
  int saves = 0;
  int adds = 0;
  QString failure;                    // DoAdd throws it
  RecordTable* OtherTable = nullptr;  // in front instead of the own table (a second page)

 private:
  WindowKind sort_;
  bool hasData_;
  RecordTable table_;
};

}  // namespace ordal::testing
