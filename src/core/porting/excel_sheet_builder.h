#pragma once

#include <QString>

#include <vector>

#include "porting/excel_cell.h"
#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

class ExcelSheetFeed;

// Fills a sheet for a workbook reader, or feeds one to its taker, and keeps it within the
// bounds: a text or cell beyond them ends the read with the bound's message.
class ExcelSheetBuilder {
 public:
  ExcelSheetBuilder(ExcelSheet& sheet, const QString& fileName, const ExcelReadLimits& limits)
      : sheet_(&sheet), fileName_(fileName), limits_(limits) {}
  ExcelSheetBuilder(ExcelSheetFeed& feed, const QString& fileName, const ExcelReadLimits& limits)
      : feed_(&feed), fileName_(fileName), limits_(limits) {}

  // UTF-16 units the texts may still take.
  int64_t TextRoom() const { return limits_.maxTextUnits - textUnits_; }
  [[noreturn]] void TextsTooLong() const;

  // One shared text about to be kept (count and size checked), then all of them at once.
  void CountSharedText(qsizetype units);
  void SetSharedTexts(const std::vector<QString>& texts);
  int32_t AddText(const QString& text);
  int32_t TextCount() const;
  void AddCell(const ExcelCell& cell);
  void SetName(const QString& name);
  // Sorts the sheet once the last cell is in; a feed is finished by its owner.
  void Finish();

 private:
  ExcelSheet* sheet_ = nullptr;
  ExcelSheetFeed* feed_ = nullptr;
  QString fileName_;
  const ExcelReadLimits& limits_;
  int64_t texts_ = 0;
  int64_t textUnits_ = 0;
};

}  // namespace ordal
