// The workbook targets' common part: whatever a reader makes of its input is a sheet within
// Excel's limits whose cells all read, or an error with a message.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "porting/excel_sheet.h"
#include "text/ordal_error.h"

namespace ordal::fuzz {

template <class Read>
void CheckSheet(const Read& read) {
  try {
    const ExcelSheet sheet = read();
    if (sheet.LastRow() < 0 || sheet.LastRow() > kExcelMaxRows) std::abort();
    for (int row = 1; row <= std::min(sheet.LastRow(), 64); ++row)
      for (int column = 1; column <= 16; ++column) {
        (void)sheet.CellText(row, column);
        (void)sheet.CellAmountText(row, column);
      }
  } catch (const OrdalError& e) {
    if (e.message().isEmpty()) std::abort();
  }
}

}  // namespace ordal::fuzz
