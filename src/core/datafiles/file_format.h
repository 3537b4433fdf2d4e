#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "feedback/import_report.h"
#include "feedback/notice.h"
#include "records/currency.h"
#include "records/file_kind.h"
#include "records/header_values.h"

namespace ordal {

class Progress;
class RecordTable;

// Status of an operation.
enum : uint8_t { kStatusOk = 0, kStatusFailed = 1, kStatusCancelled = 2 };

// The base of every file operator: one object per read or write of one file format.
// The caller sets the tables, the kind, the file name and the options (PortFormat makes an
// operator from gathered settings), calls Read or Write, inspects Status and copies out the
// results.
// Operators never own the record tables.
class FileFormat {
 public:
  FileFormat();
  virtual ~FileFormat();
  FileFormat(const FileFormat&) = delete;
  FileFormat& operator=(const FileFormat&) = delete;

  QString FileName;
  int32_t RecordTotal = 0;
  uint8_t Status = kStatusOk;
  uint8_t FileKind = kKindUndecided;
  RecordTable* PrimaryTable = nullptr;
  RecordTable* SecondaryTable = nullptr;
  Currency AmountTotal;
  Currency TransactedTotal;
  Currency OriginalTotal;
  Progress* ProgressDlg;  // the caller's sink, the silent one unless set; not owned
  QString FailMessage;
  bool NonDigitAccountSeen = false;
  // Out: what the caller tells the clerk once the read or write is over, in order, whatever
  // its outcome. The operator itself never shows anything.
  ordal::Notices Notices;

  // Imports read into PrimaryTable as a staging table (StagedImport): the reader appends only
  // the rows it can take, puts every finding into Report and never asks a person; a value
  // problem is a finding, not a failure. The caller shows or prints the report and stores
  // the staged records, and only then is the document changed.
  ImportReport Report;
  // In, import: 清空现有数据 was chosen; the document's records go when the staged ones are
  // stored, never before.
  bool ClearExisting = false;

  QList<QByteArray>& PrimaryFields();
  QList<QByteArray>& SecondaryFields();
  ordal::HeaderValues& HeaderValues();
  bool HasPrimaryFields() const { return primaryFields_ != nullptr; }
  bool HasSecondaryFields() const { return secondaryFields_ != nullptr; }
  bool HasHeaderValues() const { return headerValues_ != nullptr; }

  // Runs DoRead under the progress sink; a failed or cancelled read rolls the tables back
  // to their earlier record counts. A good read of accounts some of which are not all
  // digits, with no import finding naming them, ends with the account notice.
  void Read();
  // Runs DoWrite under the progress sink. No roll-back.
  void Write();
  // Status := failed, FailMessage := message, shown on the progress sink's status line.
  void Fail(const QString& message);

  virtual bool DoRead();
  virtual bool DoWrite();
  virtual bool HasNameField() const;
  virtual bool ChecksAccounts() const;

 protected:
  // The worker's frame: pending messages, then the cancel flag.
  bool CancelRequested();
  // Runs `inner`'s DoRead within this read, under this read's progress sink: its notices join
  // this one's, its failure or a cancel becomes this one's. True when it read.
  bool ReadThrough(FileFormat& inner);

 private:
  bool runWorker(bool reading);
  std::unique_ptr<QList<QByteArray>> primaryFields_;
  std::unique_ptr<QList<QByteArray>> secondaryFields_;
  std::unique_ptr<ordal::HeaderValues> headerValues_;
};

// The fields an Excel or text import names: the account (not in a batch account-opening
// document) and the amount.
void NameImportFields(FileFormat& op, uint8_t kind);
// Keeps the first `count` records of the table (all go when count <= 0).
void TruncateTable(RecordTable* table, int count);
// Drops a pending insertion or edit: a failed read must not leave one behind.
void CancelPendingRecord(RecordTable* table);
// The notice a good read of payroll or withholding accounts with other characters than
// digits ends with.
Notice NonDigitAccountNotice();
// What a failure shows: ErrorTextOf (the error's own text, the unknown-error text when it
// carries none). A damaged Config.dat met on the way keeps its own message.
QString FailureTextOf(const std::exception& e);

}  // namespace ordal
