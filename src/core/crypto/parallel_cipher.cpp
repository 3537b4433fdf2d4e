#include "crypto/parallel_cipher.h"

#include <algorithm>
#include <atomic>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

#include "crypto/cipher_thread_limit_scope.h"

namespace ordal {

namespace {

// Below this many strings a batch is not worth waking the workers for.
constexpr size_t kSmallBatch = 256;

}  // namespace

int ParallelCipher::AvailableThreads() {
  int n = 0;
#ifdef Q_OS_LINUX
  // A process pinned to fewer processors than the machine has must not start more threads.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
#endif
  if (n <= 0) n = int(std::thread::hardware_concurrency());
  n = std::clamp(n, 1, kMaxThreads);
  const int limit = CipherThreadLimitScope::Current();
  return limit > 0 ? std::min(n, limit) : n;
}

ParallelCipher::ParallelCipher(const StringCipher& cipher, int threads) : cipher_(cipher) {
  if (threads <= 1) return;
  workers_.reserve(size_t(threads));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
}

ParallelCipher::~ParallelCipher() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ParallelCipher::runRange(size_t begin, size_t end) {
  std::vector<CipherSpan>& spans = *spans_;
  if (encipher_) {
    for (size_t i = begin; i < end; ++i)
      if (spans[i].size > 0) cipher_.EncipherBlocksInPlace(data_ + spans[i].offset, spans[i].size);
    return;
  }
  for (size_t i = begin; i < end; ++i) {
    CipherSpan& s = spans[i];
    const qsizetype whole = s.size & ~qsizetype(7);
    char* p = data_ + s.offset;
    if (whole > 0) cipher_.DecipherBlocksInPlace(p, whole);
    qsizetype n = std::max<qsizetype>(whole, 0);
    while (n > 0 && p[n - 1] == '\0') --n;
    s.plainSize = n;
  }
}

void ParallelCipher::start(char* data, std::vector<CipherSpan>& spans, bool encipher) {
  Wait();
  data_ = data;
  spans_ = &spans;
  encipher_ = encipher;
  if (workers_.empty() || spans.size() < kSmallBatch) {
    runRange(0, spans.size());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = int(workers_.size());
    ++generation_;
  }
  start_.notify_all();
}

void ParallelCipher::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
}

void ParallelCipher::work(int part) {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [this, seen] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    const size_t count = spans_->size();
    const size_t parts = workers_.size();
    runRange(count * size_t(part) / parts, count * size_t(part + 1) / parts);
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = --pending_ == 0;
    }
    if (last) done_.notify_all();
  }
}

}  // namespace ordal
