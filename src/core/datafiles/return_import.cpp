#include "datafiles/return_import.h"

#include "datafiles/file_format.h"
#include "datafiles/port_file_info.h"
#include "datafiles/standard_format.h"
#include "records/file_kind.h"

namespace ordal {

bool SelectReturnFile(FileFormat& op, int32_t& returnPart) {
  PortFileInfo info;
  info.Title = QStringLiteral("读取回盘文件");
  info.ForRead = 1;
  info.Option = 0;
  if (op.FileKind == kPayrollReturn) {
    info.Filter = QStringLiteral("代发代扣银行返回数据文件(*.agh)|*.agh");
    info.DefaultExt = QStringLiteral(".agh");
  } else if (op.FileKind == kBatchReturn) {
    info.Filter = QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth");
    info.DefaultExt = QStringLiteral(".bth");
  } else {
    op.Fail(QStringLiteral("文件类型错误，不能读取."));
    return false;
  }
  if (!AskPortFile(info)) return false;
  op.FileName = info.FileName;
  // A batch return offers no choice: a data document takes its succeeded records.
  returnPart = op.FileKind == kPayrollReturn ? info.Option : int32_t(kReturnSucceeded);
  op.ClearExisting = info.ClearData;
  return true;
}

AmountOwed AmountStillOwed(Currency transacted, Currency original) {
  if (original.IsNegligible()) return {transacted, false};
  if (transacted.IsNegligible()) return {original, false};
  return {original - transacted, true};
}

}  // namespace ordal
