#pragma once

#include <optional>
#include <vector>

#include "porting/clipboard_rows.h"
#include "porting/excel_format.h"

namespace ordal {

// Records pasted from a spreadsheet. The rows are read as a sheet by the Excel import, so the
// same rules, the same findings and the same review apply. A first row whose cells all name
// the kind's columns (as the template or the grid titles them) is the title row and places
// the columns; otherwise the columns are taken in the template's order.
class PasteFormat : public ExcelFormat {
 public:
  ClipboardRows::Rows Rows;

  // The records at `rows` (current order) of `table` as copy puts them on the clipboard:
  // the template's titles, then one line per record, in the template's columns.
  static ClipboardRows::Rows CopyRows(const RecordTable& table, int kind,
                                      const std::vector<int>& rows);
  // Which of those columns hold texts (and paste into a spreadsheet as text).
  static std::vector<bool> TextColumns(const RecordTable& table, int kind);

 protected:
  std::unique_ptr<ExcelSheetReading> LoadSheet() override;
};

}  // namespace ordal
