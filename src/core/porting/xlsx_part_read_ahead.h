#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "porting/xlsx_part_stream.h"

namespace ordal {

// A part inflated on a thread of its own, a few pieces ahead of the reader, so that inflating
// and parsing run side by side. What the part stream throws reaches the reader where it would
// have read those bytes. The package must not be used otherwise while this lives.
class XlsxPartReadAhead {
 public:
  explicit XlsxPartReadAhead(std::unique_ptr<XlsxPartStream> part);
  ~XlsxPartReadAhead();
  XlsxPartReadAhead(const XlsxPartReadAhead&) = delete;
  XlsxPartReadAhead& operator=(const XlsxPartReadAhead&) = delete;

  // Up to `size` bytes into `buffer`; 0 at the end of the part.
  qint64 Read(char* buffer, qint64 size);

 private:
  void inflate();

  std::unique_ptr<XlsxPartStream> part_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> ready_;  // pieces inflated, not yet read
  size_t readAt_ = 0;              // into ready_.front()
  bool finished_ = false;          // no piece comes after ready_
  bool stop_ = false;
  std::exception_ptr failure_;  // what ended the part, after ready_
  std::thread thread_;

  static constexpr size_t kPieceBytes = size_t(256) * 1024;
  // A bound on the memory the pieces take ahead of the reader.
  static constexpr size_t kPiecesAhead = 4;
};

}  // namespace ordal
