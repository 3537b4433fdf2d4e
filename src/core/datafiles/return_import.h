#pragma once

#include <cstdint>

#include "records/currency.h"

namespace ordal {

class FileFormat;

// Lets the person pick a bank return file to read into a payroll or withholding document,
// through the import dialog (AskPortFile): for kind 2 a ".agh" file with the choice of its
// succeeded, failed or all records, for kind 4 a ".bth" file, whose succeeded records are
// taken. Sets FileName, `returnPart` and ClearExisting ("清空现有数据": the document's records
// go when the imported ones are stored, never here). Another kind fails the operator with
// "文件类型错误，不能读取.". False then and when the person cancels.
bool SelectReturnFile(FileFormat& op, int32_t& returnPart);

// What re-submitting a failed return record asks for: what is still owed, its original
// amount less what the bank paid of it. A record without an original amount holds the
// original in its amount, nothing of it paid.
struct AmountOwed {
  Currency Amount;
  bool PartlyPaid = false;  // the bank paid a part: the owed amount differs from the original
};
AmountOwed AmountStillOwed(Currency transacted, Currency original);

}  // namespace ordal
