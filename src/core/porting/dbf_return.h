#pragma once

#include <QString>

#include "porting/dbf_format.h"
#include "records/currency.h"

namespace ordal {

class Progress;
class RecordTable;

// What a return window takes from the bank's DBF pair once it is read.
struct DbfReturnDocument {
  QString FileName;            // the succeeded records' file (STK1.dbf)
  QString SecondFileName;      // the failed records' file (STK2.dbf)
  Currency SuccTotal;          // the succeeded amounts
  Currency FailOriginalTotal;  // the failed records' original amounts
  int SucceededCount = 0;
  int FailedCount = 0;
};

// 打开其他 › DBF格式银行返回文件: reads the bank's pair found in a folder
// (DbfFormat::FindReturnPair) into a new return window's tables (the succeeded-records and
// failed-records layouts of kind 2). False when the read failed or was cancelled, with the
// reason on the progress sink (the silent one when null); the tables are then as they were.
bool OpenDbfReturn(const DbfFormat::ReturnPair& pair, RecordTable& succeeded, RecordTable& failed,
                   DbfReturnDocument& document, Progress* progress = nullptr);

// The pair carries no transacted amount for the failed records: each one left empty becomes 0,
// as a return window's total counts it, so that an export needing a number there can write it.
void ZeroMissingTransacted(RecordTable& failed);

}  // namespace ordal
