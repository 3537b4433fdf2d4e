#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/column_mapping.h"
#include "datafiles/file_format.h"
#include "porting/excel_sheet.h"
#include "records/currency.h"

namespace ordal {

class ExcelSheetReading;
class PortFormat;

// Moves records between a document's tables and Excel workbooks: imports payroll,
// withholding and batch account-opening sheets (.xlsx and .xls), exports every kind to .xlsx.
class ExcelFormat : public FileFormat {
 public:
  ExcelFormat();

  // 从Excel文件导入 and 导出到Excel文件.
  static const PortFormat& Port();

  int32_t StartRow = 2;
  int32_t StartCol = 1;
  // In, import: how the columns are found; the fixed order from StartCol unless told.
  ColumnMapping Mapping;

  bool DoRead() override;
  bool DoWrite() override;

  // The worksheet names of the return kinds' two tables.
  static QString SucceededSheetName() { return QStringLiteral("成功"); }
  static QString FailedSheetName() { return QStringLiteral("失败"); }

 protected:
  // The sheet ReadSheet takes its rows from: the workbook's first, read while its rows are
  // taken; null after a failure that was reported.
  virtual std::unique_ptr<ExcelSheetReading> LoadSheet();
  bool ReadSheet(bool takeRows, const FieldInfos& map);
  bool WriteWorkbook(const std::vector<RecordTable*>& tables, const std::vector<FieldInfos>& maps,
                     const QStringList& sheetNames);

 private:
  // ReadSheet's work on the sheet as it comes; nullopt when its cells came out of order, so
  // that the rows taken must be taken again from the whole sheet.
  std::optional<bool> takeSheetRows(bool takeRows, const FieldInfos& map,
                                    ExcelSheetReading& reading);
};

}  // namespace ordal
