#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/string_cipher.h"

namespace ordal {

// One string inside a buffer. After deciphering, plainSize is the length of its text: the
// complete blocks less every trailing zero byte, as StringCipher::DecipherInto. To encipher,
// size is already a whole number of blocks (the text padded with zero bytes).
struct CipherSpan {
  qsizetype offset = 0;
  qsizetype size = 0;
  qsizetype plainSize = 0;
};

// Deciphers or enciphers batches of independent strings in place, shared among the cores this
// process may run on. Every result is the one the string gives alone; only the time changes.
// The strings are taken in small runs by whichever thread is free, the caller's too once it
// waits, so that a core the machine gives to another process holds up one run, not a share.
// With one core the work runs in the caller's thread and no thread is started.
class ParallelCipher {
 public:
  explicit ParallelCipher(const StringCipher& cipher, int threads = AvailableThreads());
  ~ParallelCipher();
  ParallelCipher(const ParallelCipher&) = delete;
  ParallelCipher& operator=(const ParallelCipher&) = delete;

  // Starts on `spans` of `data`; both must stay untouched until Wait() returns.
  void StartDecipher(char* data, std::vector<CipherSpan>& spans) { start(data, spans, false); }
  void StartEncipher(char* data, std::vector<CipherSpan>& spans) { start(data, spans, true); }
  // Takes runs of the batch too, then waits for the runs other threads hold.
  void Wait();
  int Threads() const { return workers_.empty() ? 1 : int(workers_.size()); }

  // The processors this process may use, at most kMaxThreads (or the limit a scope set).
  static int AvailableThreads();
  static constexpr int kMaxThreads = 8;

 private:
  struct Job;
  void start(char* data, std::vector<CipherSpan>& spans, bool encipher);
  void work();
  // Runs of the job until none is left; true when this thread finished the last one.
  bool help(Job& job);
  void runRange(const Job& job, size_t begin, size_t end) const;

  const StringCipher& cipher_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  std::shared_ptr<Job> job_;  // the batch under way, or the last one
  unsigned long generation_ = 0;
  bool stop_ = false;
};

}  // namespace ordal
