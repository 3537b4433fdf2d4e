/*
 * Gives out a sheet that may still be growing. An .xls is read whole at once, while an .xlsx is
 * read by a thread that fills the feed, from which pull() moves the pieces into sheet_ on the
 * caller's side. ReadPast and ReadAll loop over pull(), which sets complete_ at the end and clears
 * steady_ once cells are out of order.
 */
#include "porting/excel_sheet_reading.h"

#include "porting/excel_sheet_feed.h"
#include "porting/excel_workbook.h"
#include "porting/excel_xls_reader.h"
#include "porting/xlsx_reader.h"

namespace ordal {

std::unique_ptr<ExcelSheetReading> ExcelSheetReading::Of(ExcelSheet sheet) {
  std::unique_ptr<ExcelSheetReading> reading(new ExcelSheetReading);
  reading->sheet_ = std::move(sheet);
  reading->sheet_.Finish();
  reading->complete_ = true;
  return reading;
}

std::unique_ptr<ExcelSheetReading> ExcelSheetReading::OfWorkbook(const QString& fileName,
                                                                 const ExcelReadLimits& limits) {
  bool compound = false;
  QByteArray bytes = ReadWorkbookBytes(fileName, compound);
  if (compound) return Of(ReadXlsSheet(bytes, fileName, QString(), limits));
  std::unique_ptr<ExcelSheetReading> reading(new ExcelSheetReading);
  reading->feed_ = std::make_unique<ExcelSheetFeed>();
  ExcelSheetFeed& feed = *reading->feed_;
  // The thread owns its bytes, name and limits and shares only the feed, which outlives it because
  // the destructor joins first.
  reading->thread_ = std::thread([&feed, bytes = std::move(bytes), fileName, limits] {
    try {
      ReadXlsxSheetInto(bytes, fileName, QString(), limits, feed);
      feed.Finish();
    } catch (const ExcelSheetFeed::Stopped&) {
    } catch (...) {
      feed.Fail(std::current_exception());
    }
  });
  return reading;
}

ExcelSheetReading::~ExcelSheetReading() {
  // A sheet made by Of has neither thread nor feed, so feed_ must not be touched here.
  if (!thread_.joinable()) return;
  feed_->Stop();
  thread_.join();
}

bool ExcelSheetReading::pull() {
  if (!feed_->Pull(sheet_)) {
    complete_ = true;
    if (!sheet_.InOrder()) steady_ = false;
    sheet_.Finish();
    return false;
  }
  if (!sheet_.InOrder()) steady_ = false;
  return true;
}

// A last row equal to `row` is not enough, since more of its cells may follow: for row 5 reading
// stops once a cell of row 6 is in.
bool ExcelSheetReading::ReadPast(int row) {
  while (!complete_ && (sheet_.CellCount() == 0 || sheet_.LastRow() <= row) && steady_) pull();
  return steady_;
}

bool ExcelSheetReading::ReadAll() {
  while (!complete_) pull();
  return steady_;
}

void ExcelSheetReading::Restart() {
  ReadAll();
  // Set only after ReadAll, whose pulls may clear it; once complete no pull runs again.
  steady_ = true;
}

}  // namespace ordal
