#pragma once

namespace ordal {

class TStandardFileOpr;

// Lets the person pick a bank return file to read into a payroll or withholding document,
// through the import dialog (AskPortFile): for kind 2 a ".agh" file with the choice of its
// succeeded, failed or all records, for kind 4 a ".bth" file, whose succeeded records are
// taken. Sets FileName and ReturnPart; when the person chose "清空现有数据" empties
// PrimaryTable and sets RunningTotal to 0. Another kind fails the operator with
// "文件类型错误，不能读取.". False then and when the person cancels.
bool SelectReturnFile(TStandardFileOpr& op);

}  // namespace ordal
