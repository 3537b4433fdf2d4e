#pragma once

#include <QByteArray>

#include <cstdint>

#include "checks/batch_check.h"
#include "documents/data_window.h"
#include "records/file_kind.h"
#include "records/payroll_checks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QValidator;

namespace ordal {

class HeaderValues;

// The document window of a payroll (kind 0, ".agf") or withholding (kind 1, ".agk") data
// file: the agreement, currency, period, batch description and SMS text over the grid of
// records. Saving binds the file to the agreement's key from the registry.
class PayrollWindow : public DataWindow {
  Q_OBJECT
 public:
  explicit PayrollWindow(QWidget* parent = nullptr);

  uint8_t LaiPanKind() const { return Doc().Kind(); }
  void SetLaiPanKind(int kind) { Doc().SetDataKind(kind == 1 ? kWithholdingData : kPayrollData); }
  bool IsLoading = false;  // the window fills its controls itself: not a change
  // The agreement key the document is bound to: the file's when opened, the registry's
  // after it changed there.
  const QByteArray& FileKey() const { return Doc().AgreementKey(); }

  // The caption with its running number, the kind's texts, the agreement list.
  void InitKindTexts();
  // 打开其他 › DBF格式代发代扣数据文件: reads a DBF data table of the older version into this
  // fresh window, which stays a new payroll document; false when cancelled or failed.
  bool OpenOldDBF();

  WindowKind WindowClass() const override { return WindowKind::Payroll; }
  QString GetKindText() override;
  bool DoCheck() override;
  bool DoOpen(const QString& fileName) override;
  bool DoSave() override;
  // Only what the pair announced: the variable form names no agreement, and an empty pair
  // announces nothing, so the document keeps its own.
  void TakeImportedHeader(const HeaderValues& values) override;
  void RefreshAgreements() override;
  void DoPrint() override;
  int ClipboardKind() override { return LaiPanKind(); }
  bool CanCompareBatch() const override { return true; }
  void DoCheckBatch() override;
  void DoCompareBatch() override;
  // What the whole-batch check of this document is given.
  BatchCheckOptions CheckOptions();

  // The header check before a save: the first failure in an error box, the focus on its
  // control; false then.
  bool ValidateHeader();
  // The period box's digits (yyyymm), without the slash.
  QString PeriodText() const;
  PayrollHeaderInput HeaderInput();

  QComboBox* cbCnvNbr = nullptr;
  QLineEdit* EditCnvNam = nullptr;
  QComboBox* cbCcyNbr = nullptr;
  QLabel* lblYear = nullptr;  // the period's label, which names the kind
  QLineEdit* EditYear = nullptr;
  QLineEdit* EditPayRmk = nullptr;
  QLineEdit* EditSpecial = nullptr;
  QLabel* lblHint = nullptr;
  QLabel* lblPreview = nullptr;

 private:
  void buildForm();
  void markModified();
  void cbCnvNbrSelect(int index);
  void refreshPreview();
  bool fillAgreements();
  bool ShowRecordDialog(RecordCommand command) override;
  QWidget* controlOf(LaiPanControl control);

  QValidator* smsValidator_ = nullptr;
  QString lastSms_;
  int runningNumber_ = 0;  // the number in a new document's caption
  int runningKind_ = 0;
};

// A new payroll (0) or withholding (1) document window.
PayrollWindow* NewLaiPanWindow(int kind);

}  // namespace ordal
