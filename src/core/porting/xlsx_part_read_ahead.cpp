/*
 * Inflates pieces into the queue ready_ on a producer thread while the reader takes them out in
 * order. Both wait on one condition variable under one mutex: the producer while the queue is
 * full, the reader while it is empty and unfinished. The end and a failure are marked apart from
 * the queue, so the pieces before them are still read.
 */
#include "porting/xlsx_part_read_ahead.h"

#include <algorithm>
#include <cstring>

namespace ordal {

XlsxPartReadAhead::XlsxPartReadAhead(std::unique_ptr<XlsxPartStream> part)
    : part_(std::move(part)) {
  thread_ = std::thread([this] { inflate(); });
}

XlsxPartReadAhead::~XlsxPartReadAhead() {
  {
    // Set under the mutex, or the wake-up could fall between the thread's test and its wait and be
    // lost.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void XlsxPartReadAhead::inflate() {
  try {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kPiecesAhead; });
        if (stop_) return;
      }
      std::string piece(kPieceBytes, '\0');
      // Inflates without the lock, so that the reader can go on meanwhile.
      const qint64 n = part_->Read(piece.data(), qint64(piece.size()));
      piece.resize(size_t(n));
      {
        const std::lock_guard lock(mutex_);
        if (n == 0)
          finished_ = true;
        else
          ready_.push_back(std::move(piece));
      }
      changed_.notify_all();
      if (n == 0) return;
    }
  } catch (...) {
    {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      finished_ = true;
    }
    changed_.notify_all();
  }
}

qint64 XlsxPartReadAhead::Read(char* buffer, qint64 size) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return 0;
  }
  const std::string& piece = ready_.front();
  // A read stays within one piece: with 100 bytes left, a request for 300 gets 100, so a short
  // read is not the end.
  const size_t n = std::min(size_t(size), piece.size() - readAt_);
  std::memcpy(buffer, piece.data() + readAt_, n);
  readAt_ += n;
  if (readAt_ == piece.size()) {
    ready_.pop_front();
    readAt_ = 0;
    lock.unlock();
    changed_.notify_all();
  }
  return qint64(n);
}

}  // namespace ordal
