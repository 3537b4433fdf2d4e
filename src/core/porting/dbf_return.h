#pragma once

#include <QString>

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

// 打开其他 › DBF格式银行返回文件: asks for the folder of the bank's pair and reads it into a new
// return window's tables (the succeeded-records and failed-records layouts of kind 2). False
// when the person cancelled, the folder holds neither file, or the read failed or was
// cancelled; the tables are then as they were. The read reports to progress (the silent sink
// when null).
bool OpenDbfReturn(RecordTable& succeeded, RecordTable& failed, DbfReturnDocument& document,
                   Progress* progress = nullptr);

}  // namespace ordal
