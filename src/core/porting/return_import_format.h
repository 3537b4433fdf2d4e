#pragma once

#include <cstdint>

#include "datafiles/file_format.h"
#include "datafiles/standard_format.h"
#include "records/file_kind.h"

namespace ordal {

class PortFormat;
class RecordTable;
class StagedRows;

// A bank return read into a payroll or withholding document: 导入成功数据, 导入失败数据 or
// 导入全部数据 of a ".agh" file (kind 2), the opened accounts of a ".bth" file (kind 4). The
// return is read as the return window opens it (the standard reader, and the XML reader for
// older files); each of its records then becomes a data record in PrimaryTable, the staging
// table, through the value rules, every finding in Report. A failed record asks again for
// what is still owed, its original amount less what the bank paid of it.
class ReturnImportFormat : public FileFormat {
 public:
  int32_t ReturnPart = kReturnSucceeded;  // kind 2: the succeeded, the failed or all records
  uint8_t DocumentKind = kPayrollData;    // the receiving document's kind, 0 or 1

  // 从银行返回数据文件导入 (".agh") and 从批量开户文件导入 (".bth").
  static const PortFormat& Port();

  bool DoRead() override;

 private:
  void takeRecords(const RecordTable& table, bool succeeded, StagedRows& rows);
  void takeFailedAmount(const RecordTable& table, int row, StagedRows& rows);
};

}  // namespace ordal
