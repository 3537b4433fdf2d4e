/*
 * Checks texts and cells against the read bounds before passing them on, either straight into a
 * sheet or into a feed, whichever the constructor was given. Exceeding a bound throws an
 * OrdalError, which ends the read.
 */
#include "porting/excel_sheet_builder.h"

#include "porting/excel_cell.h"
#include "porting/excel_sheet_feed.h"
#include "text/ordal_error.h"

namespace ordal {

void ExcelSheetBuilder::TextsTooLong() const {
  throw OrdalError(TextsTooLongMessage(fileName_, limits_.maxTextUnits));
}

void ExcelSheetBuilder::CountSharedText(qsizetype units) {
  if (texts_ >= limits_.maxTexts)
    throw OrdalError(TooManyTextsMessage(fileName_, limits_.maxTexts));
  // Both checks come before the counters change, so a refused text is not counted.
  if (units > TextRoom()) TextsTooLong();
  ++texts_;
  textUnits_ += units;
}

// Nothing is counted here: each text must have gone through CountSharedText before.
void ExcelSheetBuilder::SetSharedTexts(const std::vector<QString>& texts) {
  if (feed_) {
    for (const QString& text : texts) feed_->AddText(text);
    return;
  }
  sheet_->SetTexts(texts);
}

int32_t ExcelSheetBuilder::AddText(const QString& text) {
  CountSharedText(text.size());
  return feed_ ? feed_->AddText(text) : sheet_->AddText(text);
}

int32_t ExcelSheetBuilder::TextCount() const {
  return feed_ ? feed_->TextCount() : sheet_->TextCount();
}

void ExcelSheetBuilder::AddCell(const ExcelCell& cell) {
  // Tested before adding, so exactly maxCells cells fit and the next one throws.
  if ((feed_ ? feed_->CellCount() : sheet_->CellCount()) >= limits_.maxCells)
    throw OrdalError(TooManyCellsMessage(fileName_, limits_.maxCells));
  if (feed_)
    feed_->AddCell(cell);
  else
    sheet_->AddCell(cell);
}

void ExcelSheetBuilder::SetName(const QString& name) {
  if (feed_)
    feed_->SetName(name);
  else
    sheet_->Name = name;
}

void ExcelSheetBuilder::Finish() {
  if (sheet_) sheet_->Finish();
}

}  // namespace ordal
