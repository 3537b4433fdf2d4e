#pragma once

#include <QLineEdit>

#include <optional>

#include "records/batch_record_checks.h"
#include "records/currency.h"
#include "widgets/date_mask_edit.h"
#include "widgets/dialog_base.h"

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace ordal {

class RecordTable;

// Add keys any number of new records one after another; modify changes the current record.
enum class BatchDialogMode { Add = 0, Modify = 1 };

// Shows the batch account-opening record dialog modally over `table` (a batch account-opening
// table, open). Returns whether any record was stored during this showing (`Changed`); then
// `amountDelta` holds the change to the total of XTRXAMT that the stored records made (set to
// 0 otherwise). In modify mode the record after the changed one becomes current once it is
// stored. A record still pending when the dialog closes is cancelled.
bool ShowBatchLaiPanDialog(QWidget* parent, RecordTable& table, BatchDialogMode mode,
                           Currency& amountDelta);

// The record dialog of the batch account-opening window: edits the table's current record
// (modify) or appends new ones (add), binding its boxes to the record's fields.
class BatchOpeningRecordDialog : public DialogBase {
  Q_OBJECT
 public:
  BatchOpeningRecordDialog(RecordTable& table, BatchDialogMode mode, QWidget* parent = nullptr);

  BatchDialogMode Mode() const { return mode_; }
  bool Changed() const { return changed_; }
  Currency AmountDelta() const { return amountDelta_; }

  // What the boxes show, as the checks see it.
  BatchRecordEntries Entries() const;
  QWidget* ControlOf(BatchEntry entry) const;

  // The rules for leaving a box (also run when the box loses the focus).
  void LeaveCertificateNumber();
  bool LeaveAmount();
  void LeaveTaxNumber();

  QLineEdit* editxCltNam = nullptr;
  QComboBox* cbxCnrCod = nullptr;
  QComboBox* cbxCtfTyp = nullptr;
  QLineEdit* editxCtfIdc = nullptr;
  QComboBox* cbxCltGnd = nullptr;
  QLineEdit* editxTrxAmt = nullptr;
  QLineEdit* editxCltEml = nullptr;
  QLineEdit* editxCltMbl = nullptr;
  QComboBox* cbVctCat = nullptr;  // the occupation category, not bound
  QComboBox* cbxVctCod = nullptr;
  DateMaskEdit* EditIsuDat = nullptr;
  DateMaskEdit* EditValDat = nullptr;
  QComboBox* cbxOtcFlg = nullptr;
  QFrame* pnlTax = nullptr;
  QComboBox* cbxFtcCnr = nullptr;
  QLineEdit* editxFtcIdn = nullptr;
  DateMaskEdit* EditBthDat = nullptr;
  QComboBox* cbxBthCnr = nullptr;
  QLineEdit* editxLstNam = nullptr;
  QLineEdit* editxFstNam = nullptr;
  QComboBox* cbxAdrCnr = nullptr;
  QComboBox* cbxAdrPvc = nullptr;  // a pick list under "CHN", free text otherwise
  QLineEdit* editxAdrCty = nullptr;
  QLineEdit* editxAdrDtl = nullptr;
  QComboBox* cbxNidRsn = nullptr;

 protected:
  bool CheckOk() override;
  bool CheckCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void bindText(QLineEdit* edit, const char* field, std::optional<CharFilter> filter);
  void bindCode(QComboBox* box, const char* field);
  void textChanged(QLineEdit* edit, const char* field, std::optional<CharFilter> filter);
  void setField(const char* field, const QString& text);
  int fieldIndex(const char* field) const;
  QString fieldText(const char* field) const;

  void prepareAdd();
  void prepareModify();
  void showEmptyRecord();
  void selectOccupationOf(const QString& code);

  void categoryChanged();
  void flagChanged();
  void showTaxPanel(bool show);
  void taxCountryChanged();
  void addressCountryChanged();
  void makeProvincePickList(bool pickList);

  bool store();

  QWidget* mainPanel_ = nullptr;
  QLabel* note_ = nullptr;
  RecordTable& table_;
  BatchDialogMode mode_;
  bool changed_ = false;
  Currency amountDelta_;
  Currency amountBefore_;
  bool loading_ = false;    // boxes being filled from the record: nothing written back
  bool filtering_ = false;  // the filters' re-entry guard
};

}  // namespace ordal
