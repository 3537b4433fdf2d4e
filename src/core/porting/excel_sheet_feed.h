#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

#include "porting/excel_sheet.h"

namespace ordal {

// Hands the cells and texts of a sheet from the thread that reads the workbook to the one
// that takes its rows, a few thousand at a time and only a few pieces ahead, so that memory
// still grows with the sheet, not with the workbook's XML.
class ExcelSheetFeed {
 public:
  // Thrown in the reading thread once the taker has left.
  struct Stopped {};

  // The reading side.
  void SetName(const QString& name);
  // The index the text has in the whole sheet.
  int32_t AddText(const QString& text);
  void AddCell(const ExcelCell& cell);
  int32_t TextCount() const { return textCount_; }
  int64_t CellCount() const { return cellCount_; }
  // The last piece; after it, or instead, what ended the read.
  void Finish();
  void Fail(std::exception_ptr failure);

  // The taking side: waits for what was read since the last call and adds it to `sheet`;
  // false once the whole sheet is in. What ended the read is thrown here, after the cells
  // read before it.
  bool Pull(ExcelSheet& sheet);
  // The taker leaves: the reading side stops at its next hand-over.
  void Stop();

 private:
  // Its cells name texts by their index in the whole sheet.
  using Piece = ExcelSheet;
  void handOver();

  // The reading side's own.
  Piece piece_;
  int32_t pieceItems_ = 0;
  int32_t textCount_ = 0;
  int64_t cellCount_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> ready_;
  QString name_;
  bool finished_ = false, stopped_ = false;
  std::exception_ptr failure_;

  static constexpr size_t kPieceItems = 4096;
  static constexpr size_t kPiecesAhead = 8;
};

}  // namespace ordal
