#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "datafiles/document_totals.h"
#include "datafiles/file_outcome.h"
#include "datafiles/pending_import.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/record_table.h"

namespace ordal {

class FileFormat;
class Progress;
class StandardFormat;

// One data file of the system as the program holds it, with or without a window: its kind,
// its tables (the records of a data file; the succeeded and failed pages of a return), its
// header values, agreement, file name, version and modified flag. The totals are always the
// records' own sums.
//
// Open and Save read and write the system's own format; ImportFrom and ExportTo go through
// another format. A failed or cancelled open, save or import leaves the document as it was.
class Document {
 public:
  // The kind's tables, empty; kKindUndecided has none.
  explicit Document(FileKind kind = kKindUndecided);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  FileKind Kind() const { return kind_; }
  // Payroll and withholding documents share their layout: one may become the other.
  void SetDataKind(FileKind kind);

  int TableCount() const { return tableCount_; }
  // The data table, or a return's succeeded page (page 0) and failed page (page 1).
  RecordTable& Table(int page = 0) { return tables_[size_t(page)]; }
  const RecordTable& Table(int page = 0) const { return tables_[size_t(page)]; }
  RecordTable* TableOrNull(int page) { return page < tableCount_ ? &Table(page) : nullptr; }

  DocumentTotals Totals() const;

  const HeaderValues& Header() const { return header_; }
  void SetHeader(const HeaderValues& header) { header_ = header; }

  // The agreement the file is bound to and its key (empty: the standard key). After an open
  // they are the file's.
  const QByteArray& AgreementNo() const { return agreementNo_; }
  const QByteArray& AgreementKey() const { return agreementKey_; }
  void SetAgreement(const QByteArray& number, const QByteArray& key);
  void SetAgreementKey(const QByteArray& key) { agreementKey_ = key; }

  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }
  // New until it was opened from or saved to a file.
  bool IsNew() const { return isNew_; }
  void SetNew(bool isNew) { isNew_ = isNew; }
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // The version of the file opened, the program's after a save; 0 for a new document.
  int32_t Version() const { return version_; }

  // The field names of a table as the opened file listed them; empty when it listed none.
  const QList<QByteArray>& FileFields(int page) const { return fileFields_[size_t(page)]; }
  bool HasFileFields(int page) const { return hasFileFields_[size_t(page)]; }

  // Reads a file of this kind into the empty tables. Progress: the shared dialog when null.
  FileOutcome Open(const QString& fileName, Progress* progress = nullptr);
  // Writes the document in the program's version. The saved header of a payroll or
  // withholding file is the document's header with the agreement number, the amount total,
  // the record count and a fresh time stamp set in it. On success the document is named
  // after the file and unmodified; a failure leaves the old file and the document alike.
  FileOutcome Save(const QString& fileName, Progress* progress = nullptr);

  // Reads through the format (its kind, file name and options set by the caller) into a
  // staging table; the document is not touched. The caller shows the findings and then
  // stores the import, or drops it.
  std::unique_ptr<PendingImport> ImportFrom(FileFormat& format, Progress* progress = nullptr);
  // Appends the staged records (after the document's own go, when the import was to clear
  // them); the document is then modified.
  void Store(PendingImport& import);
  // Writes the tables through the format (its file name and options set by the caller).
  FileOutcome ExportTo(FileFormat& format, Progress* progress = nullptr);

 private:
  HeaderValues savingHeader() const;
  // Points a reader or a writer of the standard file at this document's tables.
  void aim(StandardFormat& format, const QString& fileName, Progress* progress);

  FileKind kind_;
  int tableCount_ = 0;
  std::array<RecordTable, 2> tables_;
  HeaderValues header_;
  QByteArray agreementNo_;
  QByteArray agreementKey_;
  QString fileName_;
  bool isNew_ = true;
  bool modified_ = false;
  int32_t version_ = 0;
  std::array<QList<QByteArray>, 2> fileFields_;
  std::array<bool, 2> hasFileFields_{false, false};
};

}  // namespace ordal
