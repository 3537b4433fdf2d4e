/*
 * Holds the tables and properties of one data file and moves them through format operators. Open
 * and Save make a StandardFormat of their own, aim it at the document's tables and copy its
 * results back only when the outcome is Ok. An import reads into a PendingImport instead, and the
 * document changes only when Store is called with it. ExportTo writes the tables but leaves the
 * file name, version and modified flag alone.
 */
#include "datafiles/document.h"

#include "config/clock.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/payroll_checks.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Kinds for which this holds may change into each other and get a recomputed header when saved.
bool bindsAgreement(FileKind kind) { return kind == kPayrollData || kind == kWithholdingData; }

// Views of the tables hear of the read or write once, when it is over.
class QuietTables {
 public:
  QuietTables(RecordTable* first, RecordTable* second) : first_(first), second_(second) {}

 private:
  ControlsDisabledScope first_;
  ControlsDisabledScope second_;
};

}  // namespace

Document::Document(FileKind kind) : kind_(kind), tableCount_(TableCountOf(kind)) {
  // Page 0 takes the kind's first layout and page 1 its second; tables_ has room for two, so
  // TableCountOf must not give more.
  for (int t = 0; t < tableCount_; ++t) DefineTableForKind(tables_[size_t(t)], kind, t == 0);
}

void Document::SetDataKind(FileKind kind) {
  // Any other change of kind is ignored without a word, since the tables were defined for the old
  // kind.
  if (bindsAgreement(kind_) && bindsAgreement(kind)) kind_ = kind;
}

DocumentTotals Document::Totals() const {
  DocumentTotals totals;
  for (int t = 0; t < tableCount_; ++t) totals.Add(Table(t));
  return totals;
}

void Document::SetAgreement(const QByteArray& number, const QByteArray& key) {
  agreementNo_ = number;
  agreementKey_ = key;
}

void Document::aim(StandardFormat& format, const QString& fileName, Progress* progress) {
  // With null the operator keeps the sink it was constructed with.
  if (progress != nullptr) format.ProgressDlg = progress;
  format.FileName = fileName;
  format.FileKind = kind_;
  format.PrimaryTable = TableOrNull(0);
  format.SecondaryTable = TableOrNull(1);
}

FileOutcome Document::Open(const QString& fileName, Progress* progress) {
  StandardFormat reader;
  aim(reader, fileName, progress);
  {
    // Read rolls a failed read back before it returns, so views released at the end of this block
    // find the tables at their earlier record counts.
    QuietTables quiet(reader.PrimaryTable, reader.SecondaryTable);
    reader.Read();
  }
  const FileOutcome outcome = FileOutcome::Of(reader);
  if (!outcome.Ok()) return outcome;
  fileName_ = fileName;
  isNew_ = false;
  modified_ = false;
  version_ = reader.FileVersion;
  agreementNo_ = reader.AgreementNo;
  agreementKey_ = reader.AgreementKey;
  // A file without header values clears those of the document rather than leaving old ones behind.
  header_ = reader.HasHeaderValues() ? reader.HeaderValues() : HeaderValues();
  hasFileFields_ = {reader.HasPrimaryFields(), reader.HasSecondaryFields()};
  fileFields_[0] = hasFileFields_[0] ? reader.PrimaryFields() : QList<QByteArray>();
  fileFields_[1] = hasFileFields_[1] ? reader.SecondaryFields() : QList<QByteArray>();
  return outcome;
}

// The one place that makes the header a payroll or withholding file is saved with.
HeaderValues Document::savingHeader() const {
  // Works on a copy: header_ itself changes only after the write has succeeded.
  HeaderValues header = header_;
  if (!bindsAgreement(kind_)) return header;
  header.SetValue("CnvNbr", agreementNo_);
  header.SetValue("TtlAmt", Totals().Amount.ToText());
  header.SetValue("TtlCnt", QByteArray::number(Table().RecordCount()));
  header.SetValue("TimeStamp", BracedUpperGuid(NewGuid()));
  return header;
}

FileOutcome Document::Save(const QString& fileName, Progress* progress) {
  StandardFormat writer;
  aim(writer, fileName, progress);
  writer.AgreementNo = agreementNo_;
  writer.AgreementKey = agreementKey_;
  // An error while the header is made becomes a failed outcome before the writer has run.
  try {
    writer.HeaderValues() = savingHeader();
  } catch (const std::exception& e) {
    return {kStatusFailed, ErrorTextOf(e), {}};
  }
  {
    QuietTables quiet(writer.PrimaryTable, writer.SecondaryTable);
    writer.Write();
  }
  const FileOutcome outcome = FileOutcome::Of(writer);
  if (!outcome.Ok()) return outcome;
  // Takes the header as written, so the document now holds the same totals and time stamp as the
  // file.
  header_ = writer.HeaderValues();
  fileName_ = fileName;
  isNew_ = false;
  modified_ = false;
  version_ = StandardFormat::ProgramFileVersion();
  return outcome;
}

std::unique_ptr<PendingImport> Document::ImportFrom(FileFormat& format, Progress* progress) {
  // The staging table is made from page 0, the only page an import can fill.
  auto pending = std::make_unique<PendingImport>(Table());
  if (progress != nullptr) format.ProgressDlg = progress;
  format.PrimaryTable = &pending->Table();
  format.Read();
  pending->Outcome = FileOutcome::Of(format);
  pending->Report = format.Report;
  pending->ClearExisting = format.ClearExisting;
  pending->HasHeader = format.HasHeaderValues();
  if (pending->HasHeader) pending->Header = format.HeaderValues();
  // The staging table belongs to pending, which the caller may drop while the format lives on.
  format.PrimaryTable = nullptr;
  return pending;
}

// Does not look at import.Outcome: the caller decides whether the import is to be stored. The
// staged header values are not taken over here either.
void Document::Store(PendingImport& import) {
  import.Staged().StoreInto(Table(), import.ClearExisting);
  modified_ = true;
}

FileOutcome Document::ExportTo(FileFormat& format, Progress* progress) {
  if (progress != nullptr) format.ProgressDlg = progress;
  // Overwrites a kind the caller has set. The format still points at this document's tables
  // afterwards, so it must not run again once the document is gone.
  format.FileKind = kind_;
  format.PrimaryTable = TableOrNull(0);
  format.SecondaryTable = TableOrNull(1);
  format.Write();
  return FileOutcome::Of(format);
}

}  // namespace ordal
