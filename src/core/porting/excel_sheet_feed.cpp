/*
 * Passes a sheet in pieces from the thread that reads it to the one that takes it, through a queue
 * guarded by a mutex. The filling side collects texts and cells in a piece of its own and queues
 * it once full; Pull appends what is queued to the taker's sheet. Finish or Fail ends the supply,
 * while Stop ends the filling side.
 */
#include "porting/excel_sheet_feed.h"

namespace ordal {

void ExcelSheetFeed::SetName(const QString& name) {
  const std::lock_guard lock(mutex_);
  name_ = name;
}

int32_t ExcelSheetFeed::AddText(const QString& text) {
  piece_.AddText(text);
  if (++pieceItems_ >= int32_t(kPieceItems)) handOver();
  // The index counts over the whole sheet, whereas the piece's own numbering restarts with each
  // piece.
  return textCount_++;
}

void ExcelSheetFeed::AddCell(const ExcelCell& cell) {
  piece_.AddCell(cell);
  ++cellCount_;
  if (++pieceItems_ >= int32_t(kPieceItems)) handOver();
}

void ExcelSheetFeed::handOver() {
  {
    std::unique_lock lock(mutex_);
    // Waits while the queue is full, which bounds the memory held when the taker is slower.
    changed_.wait(lock, [this] { return stopped_ || ready_.size() < kPiecesAhead; });
    if (stopped_) throw Stopped();
    ready_.push_back(std::move(piece_));
  }
  piece_ = Piece();
  pieceItems_ = 0;
  changed_.notify_all();
}

void ExcelSheetFeed::Finish() {
  if (pieceItems_ > 0) handOver();
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

void ExcelSheetFeed::Fail(std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    finished_ = true;
  }
  changed_.notify_all();
}

bool ExcelSheetFeed::Pull(ExcelSheet& sheet) {
  std::deque<Piece> pieces;
  bool finished;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ || !ready_.empty(); });
    pieces.swap(ready_);
    // Read under the same lock as the swap, so once it is true no piece is left behind.
    finished = finished_;
    sheet.Name = name_;
  }
  changed_.notify_all();
  for (const Piece& piece : pieces) sheet.Append(piece);
  if (finished && failure_) std::rethrow_exception(failure_);
  return !finished;
}

void ExcelSheetFeed::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace ordal
