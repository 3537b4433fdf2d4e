#include "porting/excel_sheet_builder.h"

#include "porting/excel_cell.h"
#include "text/ordal_error.h"

namespace ordal {

void ExcelSheetBuilder::TextsTooLong() const {
  throw OrdalError(TextsTooLongMessage(fileName_, limits_.maxTextUnits));
}

void ExcelSheetBuilder::CountSharedText(qsizetype units) {
  if (texts_ >= limits_.maxTexts)
    throw OrdalError(TooManyTextsMessage(fileName_, limits_.maxTexts));
  if (units > TextRoom()) TextsTooLong();
  ++texts_;
  textUnits_ += units;
}

void ExcelSheetBuilder::SetSharedTexts(const std::vector<QString>& texts) {
  sheet_.SetTexts(texts);
}

int32_t ExcelSheetBuilder::AddText(const QString& text) {
  CountSharedText(text.size());
  return sheet_.AddText(text);
}

void ExcelSheetBuilder::AddCell(const ExcelCell& cell) {
  if (sheet_.CellCount() >= limits_.maxCells)
    throw OrdalError(TooManyCellsMessage(fileName_, limits_.maxCells));
  sheet_.AddCell(cell);
}

}  // namespace ordal
