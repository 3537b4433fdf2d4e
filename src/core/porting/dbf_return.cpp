/*
 * Runs the DBF format's read of a bank return pair straight into the caller's two tables, and
 * fills the document record from the totals and row counts once the status is good.
 */
#include "porting/dbf_return.h"

#include "porting/dbf_format.h"
#include "records/file_kind.h"
#include "records/record_table.h"

namespace ordal {

bool OpenDbfReturn(const DbfFormat::ReturnPair& pair, RecordTable& succeeded, RecordTable& failed,
                   DbfReturnDocument& document, Progress* progress) {
  DbfFormat opr;
  if (progress != nullptr) opr.ProgressDlg = progress;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.FileKind = kPayrollReturn;
  opr.FileName = pair.Succeeded;
  opr.SecondFileName = pair.Failed;
  opr.Read();
  if (opr.Status != kStatusOk) return false;
  document.FileName = opr.FileName;
  document.SecondFileName = opr.SecondFileName;
  document.SuccTotal = opr.AmountTotal;
  document.FailOriginalTotal = opr.OriginalTotal;
  document.SucceededCount = succeeded.RecordCount();
  document.FailedCount = failed.RecordCount();
  return true;
}

void ZeroMissingTransacted(RecordTable& failed) {
  const int transacted = failed.FieldIndex("zTrxAmt");
  for (failed.First(); !failed.Eof(); failed.Next()) {
    // Only a null field is edited, so an amount already present, a zero included, keeps its value
    // and its record is not touched.
    if (!failed.IsNull(transacted)) continue;
    failed.Edit();
    failed.SetAsCurrency(transacted, Currency());
    failed.Post();
  }
}

}  // namespace ordal
