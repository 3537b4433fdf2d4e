#pragma once

#include "records/currency.h"
#include "widgets/dialog_base.h"

class QLineEdit;

namespace ordal {

class RecordTable;

enum LaiPanDialogMode : int { kLaiPanAdd = 0, kLaiPanModify = 1, kLaiPanCheck = 2 };

// What the record dialog did: whether it saved a record, and by how much the amounts of the
// records it saved changed.
struct PayrollRecordDialogResult {
  bool Changed = false;
  Currency AmountDelta;
};

// The record dialog of the payroll and withholding documents. Add mode stays open for the
// next record after each 确定; modify and check mode walk on to the next record and close
// after the last. Closing drops a record not yet saved.
class PayrollRecordDialog : public DialogBase {
  Q_OBJECT
 public:
  PayrollRecordDialog(RecordTable& table, int mode, int fileKind, QWidget* parent = nullptr);

  int Mode = kLaiPanAdd;
  bool Changed = false;
  Currency AmountDelta;
  Currency AmountBefore;

  QLineEdit* editxEacNam = nullptr;
  QLineEdit* editxEacNbr = nullptr;
  QLineEdit* editxTrxAmt = nullptr;
  QLineEdit* editxCprAct = nullptr;
  QLineEdit* editxTrxTxt = nullptr;
  QLineEdit* editxEacBnk = nullptr;
  QLineEdit* editxEacCty = nullptr;

  // Starts the mode on the table: a new record, or the current one in edit.
  void Start();

  void done(int result) override;

 protected:
  bool CheckOk() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    QLineEdit* edit;
    int field;
  };

  QLineEdit* addBox(int row, const char* label, const char* field, bool required);
  void loadRecord();
  bool storeRecord();
  void boxEdited(QLineEdit* edit, int field);
  void editxEacNbrExit();
  void editxTrxAmtExit();
  void editCurrent();
  bool pending() const;

  RecordTable& table_;
  int fileKind_;
  QList<Binding> bindings_;
  int nameField_ = -1;
  int accountField_ = -1;
  int amountField_ = -1;
  bool atEnd_ = false;
  bool loading_ = false;
};

// Runs the record dialog on the table in the mode; fileKind decides how names are normalised.
PayrollRecordDialogResult ShowLaiPanDialog(RecordTable& table, int mode, int fileKind = 0);

}  // namespace ordal
