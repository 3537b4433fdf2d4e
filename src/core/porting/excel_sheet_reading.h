#pragma once

#include <QString>

#include <memory>
#include <thread>

#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

class ExcelSheetFeed;

// A sheet whose rows may be taken while the rest of it is still being read: an .xlsx
// workbook is read on a thread of its own. Rows come in order in the workbooks every writer
// makes; where cells come out of order, rows taken before may still change, and only the
// whole sheet stands.
class ExcelSheetReading {
 public:
  // A sheet read already.
  static std::unique_ptr<ExcelSheetReading> Of(ExcelSheet sheet);
  // The first sheet of a workbook file; what opening the file throws is thrown here, what
  // reading it throws comes from the calls below.
  static std::unique_ptr<ExcelSheetReading> OfWorkbook(const QString& fileName,
                                                       const ExcelReadLimits& limits = {});
  ~ExcelSheetReading();
  ExcelSheetReading(const ExcelSheetReading&) = delete;
  ExcelSheetReading& operator=(const ExcelSheetReading&) = delete;

  // The cells read so far.
  const ExcelSheet& Sheet() const { return sheet_; }
  bool Complete() const { return complete_; }
  // Reads on until every cell of `row` is in. False once cells came out of order: rows
  // taken so far may be wrong, and must be taken again from the whole sheet (Restart).
  bool ReadPast(int row);
  // Reads the rest; false as for ReadPast.
  bool ReadAll();
  // The whole sheet, for taking its rows from the start again; ReadPast is true from now.
  void Restart();

 private:
  ExcelSheetReading() = default;
  bool pull();

  ExcelSheet sheet_;
  std::unique_ptr<ExcelSheetFeed> feed_;
  std::thread thread_;
  bool complete_ = false;
  bool steady_ = true;  // rows taken so far stand
};

}  // namespace ordal
