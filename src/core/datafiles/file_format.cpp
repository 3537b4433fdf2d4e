/*
 * Frames the reads and writes of the formats derived from FileFormat. Read and Write disable the
 * tables' controls, then run DoRead or DoWrite under the progress sink, where an exception becomes
 * a failed Status. Status, not the worker's return value, decides whether Read rolls back, so a
 * worker that stops early must set it. Neither call resets Status, which is why an operator serves
 * one run.
 */
#include "datafiles/file_format.h"

#include <exception>

#include "feedback/progress.h"
#include "feedback/silent_progress.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// The -1 of a missing table is harmless later, as TruncateTable returns on null before it uses the
// count.
int countOf(const RecordTable* table) { return table ? table->RecordCount() : -1; }

}  // namespace

void CancelPendingRecord(RecordTable* table) {
  if (table && (table->State() == TableState::Insert || table->State() == TableState::Edit))
    table->Cancel();
}

QString FailureTextOf(const std::exception& e) { return ErrorTextOf(e); }

Notice NonDigitAccountNotice() {
  return {QStringLiteral("账号字段有非数字字符，请检查标记为红色的记录."), MsgKind::Warning};
}

// Workers use the sink without a null test, so a caller that replaces it must give a real one.
FileFormat::FileFormat() : ProgressDlg(&SilentProgress::Instance()) {}

FileFormat::~FileFormat() = default;

QList<QByteArray>& FileFormat::PrimaryFields() {
  // The list is made on first use, so a mere call turns HasPrimaryFields true; ask that first when
  // the difference matters. The secondary fields and the header values work the same way.
  if (!primaryFields_) primaryFields_ = std::make_unique<QList<QByteArray>>();
  return *primaryFields_;
}

QList<QByteArray>& FileFormat::SecondaryFields() {
  if (!secondaryFields_) secondaryFields_ = std::make_unique<QList<QByteArray>>();
  return *secondaryFields_;
}

ordal::HeaderValues& FileFormat::HeaderValues() {
  if (!headerValues_) headerValues_ = std::make_unique<ordal::HeaderValues>();
  return *headerValues_;
}

void FileFormat::Fail(const QString& message) {
  Status = kStatusFailed;
  FailMessage = message;
  if (ProgressDlg) ProgressDlg->SetStatus(message);
}

bool FileFormat::CancelRequested() {
  // Messages go first so that a cancel still waiting among them shows in the flag.
  ProgressDlg->ProcessMessages();
  return ProgressDlg->Cancelled();
}

bool FileFormat::ReadThrough(FileFormat& inner) {
  inner.ProgressDlg = ProgressDlg;
  // Calls DoRead and not Read, so the roll-back and the account notice are left to the outer Read.
  // That covers only this operator's own tables, so inner should read into those.
  inner.DoRead();
  Notices += inner.Notices;
  if (inner.Status == kStatusFailed) {
    Fail(inner.FailMessage);
    return false;
  }
  // The sink is asked as well, because inner may end with kStatusOk although a cancel was
  // requested.
  if (inner.Status == kStatusCancelled || ProgressDlg->Cancelled()) {
    Status = kStatusCancelled;
    return false;
  }
  return true;
}

// An error that escapes a worker is a failure like any other: it must set Status, or Read
// would keep the half-read records.
bool FileFormat::runWorker(bool reading) {
  // The catches sit inside the lambda, so that no worker's exception passes through Progress::Run.
  return ProgressDlg->Run([this, reading]() -> bool {
    try {
      return reading ? DoRead() : DoWrite();
    } catch (const std::exception& e) {
      Fail(ErrorTextOf(e));
    } catch (...) {
      Fail(UnknownErrorText());
    }
    return false;
  });
}

void FileFormat::Read() {
  // The counts must be taken before the worker appends anything, as they mark where the roll-back
  // stops.
  const int primaryCount = countOf(PrimaryTable);
  const int secondaryCount = countOf(SecondaryTable);
  ControlsDisabledScope primaryScope(PrimaryTable);
  ControlsDisabledScope secondaryScope(SecondaryTable);
  NonDigitAccountSeen = false;
  Notices.clear();
  runWorker(true);
  if (Status != kStatusOk) {
    // The pending record goes before the cut, so that only stored records are left to count. With
    // 100 records before and 40 appended, the table goes from 140 back to 100.
    CancelPendingRecord(PrimaryTable);
    CancelPendingRecord(SecondaryTable);
    TruncateTable(PrimaryTable, primaryCount);
    TruncateTable(SecondaryTable, secondaryCount);
  } else if (ChecksAccounts() && NonDigitAccountSeen && Report.IsEmpty()) {
    // An import names each such account among its findings instead.
    Notices.append(NonDigitAccountNotice());
  }
}

void FileFormat::Write() {
  ControlsDisabledScope primaryScope(PrimaryTable);
  ControlsDisabledScope secondaryScope(SecondaryTable);
  Notices.clear();
  runWorker(false);
}

// The base workers touch no table and merely report the standing Status; a format overrides the
// direction it supports.
bool FileFormat::DoRead() { return Status == kStatusOk; }

bool FileFormat::DoWrite() { return Status == kStatusOk; }

bool FileFormat::HasNameField() const {
  return FileKind == kPayrollData || FileKind == kWithholdingData || FileKind == kBatchData;
}

bool FileFormat::ChecksAccounts() const {
  return FileKind == kPayrollData || FileKind == kWithholdingData;
}

void NameImportFields(FileFormat& op, uint8_t kind) {
  // Appends to the list, so entries already there stay in front.
  if (kind != kBatchData) op.PrimaryFields().append(QByteArrayLiteral("AccField=xEacNbr"));
  op.PrimaryFields().append(QByteArrayLiteral("AmtField=xTrxAmt"));
}

// Rolls back by the stored order: appended records are always the last ones stored, whatever
// index the table shows.
void TruncateTable(RecordTable* table, int count) {
  if (!table || table->RecordCount() <= count) return;
  ControlsDisabledScope scope(table);
  // A table that was empty before the read has count 0 and is cleared whole.
  if (count <= 0)
    table->Clear();
  else
    table->Truncate(count);
}

}  // namespace ordal
