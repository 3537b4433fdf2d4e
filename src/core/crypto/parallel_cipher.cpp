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
// Runs per thread: enough that a late or slowed thread leaves little for the others to wait on.
constexpr size_t kRunsPerThread = 16;

}  // namespace

// One batch. A thread that wakes after the batch is done finds no run left and touches
// nothing of it; the caller's buffers may be reused by then.
struct ParallelCipher::Job {
  char* data = nullptr;
  std::vector<CipherSpan>* spans = nullptr;
  bool encipher = false;
  size_t count = 0;
  size_t runSize = 1;
  size_t runs = 0;
  std::atomic<size_t> next{0};      // the next run to take
  std::atomic<size_t> finished{0};  // runs done
};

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
  // The caller takes runs too, but only once it waits: until then it has its own work.
  workers_.reserve(size_t(threads));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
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

void ParallelCipher::runRange(const Job& job, size_t begin, size_t end) const {
  std::vector<CipherSpan>& spans = *job.spans;
  if (job.encipher) {
    for (size_t i = begin; i < end; ++i)
      if (spans[i].size > 0)
        cipher_.EncipherBlocksInPlace(job.data + spans[i].offset, spans[i].size);
    return;
  }
  for (size_t i = begin; i < end; ++i) {
    CipherSpan& s = spans[i];
    const qsizetype whole = s.size & ~qsizetype(7);
    char* p = job.data + s.offset;
    if (whole > 0) cipher_.DecipherBlocksInPlace(p, whole);
    qsizetype n = std::max<qsizetype>(whole, 0);
    while (n > 0 && p[n - 1] == '\0') --n;
    s.plainSize = n;
  }
}

bool ParallelCipher::help(Job& job) {
  bool last = false;
  for (;;) {
    const size_t run = job.next.fetch_add(1);
    if (run >= job.runs) return last;
    const size_t begin = run * job.runSize;
    runRange(job, begin, std::min(job.count, begin + job.runSize));
    last = job.finished.fetch_add(1) + 1 == job.runs;
  }
}

void ParallelCipher::start(char* data, std::vector<CipherSpan>& spans, bool encipher) {
  Wait();
  auto job = std::make_shared<Job>();
  job->data = data;
  job->spans = &spans;
  job->encipher = encipher;
  job->count = spans.size();
  if (workers_.empty() || spans.size() < kSmallBatch) {
    runRange(*job, 0, job->count);
    return;
  }
  const size_t threads = workers_.size();
  job->runSize = std::max<size_t>(16, job->count / (threads * kRunsPerThread));
  job->runs = (job->count + job->runSize - 1) / job->runSize;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    ++generation_;
  }
  start_.notify_all();
}

void ParallelCipher::Wait() {
  std::shared_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job = job_;
  }
  if (!job) return;
  if (help(*job)) done_.notify_all();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&job] { return job->finished.load() == job->runs; });
  if (job_ == job) job_.reset();
}

void ParallelCipher::work() {
  unsigned long seen = 0;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [this, seen] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      job = job_;
    }
    if (job && help(*job)) {
      // Under the lock, so that the waiter cannot miss the news between its test and its sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_all();
    }
  }
}

}  // namespace ordal
