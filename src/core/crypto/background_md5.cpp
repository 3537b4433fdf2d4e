#include "crypto/background_md5.h"

#include <system_error>

namespace ordal {

namespace {
// What may wait for the thread: a few of the writers' buffers.
constexpr qsizetype kMaxQueuedBytes = qsizetype(8) << 20;
}  // namespace

BackgroundMd5::BackgroundMd5(bool ownThread) {
  if (!ownThread) return;
  try {
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: the bytes are digested as they are added, as on one core.
  }
}

BackgroundMd5::~BackgroundMd5() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    queue_.clear();
  }
  added_.notify_one();
  thread_.join();
}

void BackgroundMd5::Add(const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  if (!thread_.joinable()) {
    md5_.Update(bytes);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes; });
    queue_.push_back(bytes);
    queuedBytes_ += bytes.size();
  }
  added_.notify_one();
}

Md5::Digest BackgroundMd5::Final() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    added_.notify_one();
    thread_.join();
  }
  return md5_.Final();
}

void BackgroundMd5::work() {
  for (;;) {
    QByteArray bytes;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      added_.wait(lock, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;
      bytes = std::move(queue_.front());
      queue_.pop_front();
    }
    md5_.Update(bytes);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queuedBytes_ -= bytes.size();
    }
    taken_.notify_one();
  }
}

}  // namespace ordal
