#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "crypto/md5.h"

namespace ordal {

// The MD5 of bytes handed over in order, taken on a thread of its own so that the hand-over
// costs the caller no more than a shared copy. With one core it is taken in the caller's
// thread and no thread is started. The result is the one Md5 gives the same bytes.
class BackgroundMd5 {
 public:
  explicit BackgroundMd5(bool ownThread);
  ~BackgroundMd5();
  BackgroundMd5(const BackgroundMd5&) = delete;
  BackgroundMd5& operator=(const BackgroundMd5&) = delete;

  // The next bytes. Waits while much is still to be digested, so that memory stays small
  // whatever the thread is given of the processor.
  void Add(const QByteArray& bytes);
  // The digest of everything added; the object is spent afterwards.
  Md5::Digest Final();

 private:
  void work();

  Md5 md5_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable added_, taken_;
  std::deque<QByteArray> queue_;
  qsizetype queuedBytes_ = 0;
  bool done_ = false;
};

}  // namespace ordal
