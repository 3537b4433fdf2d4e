#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/string_cipher.h"

namespace ordal {

// One enciphered string inside a buffer. After deciphering, plainSize is the length of its
// text: the complete blocks less every trailing zero byte, as StringCipher::DecipherInto.
struct CipherSpan {
  qsizetype offset = 0;
  qsizetype size = 0;
  qsizetype plainSize = 0;
};

// Deciphers batches of independent strings in place, shared among the cores this process may
// run on. Every result is the one the string gives alone; only the time changes. With one
// core the work runs in the caller's thread and no thread is started.
class ParallelDecipher {
 public:
  explicit ParallelDecipher(const StringCipher& cipher, int threads = AvailableThreads());
  ~ParallelDecipher();
  ParallelDecipher(const ParallelDecipher&) = delete;
  ParallelDecipher& operator=(const ParallelDecipher&) = delete;

  // Starts on `spans` of `data`; both must stay untouched until Wait() returns.
  void Start(char* data, std::vector<CipherSpan>& spans);
  void Wait();
  int Threads() const { return int(workers_.size()) + (workers_.empty() ? 1 : 0); }

  // The processors this process may use, at most kMaxThreads (or the limit a scope set).
  static int AvailableThreads();
  static constexpr int kMaxThreads = 8;

 private:
  void work(int part);
  void decipherRange(size_t begin, size_t end);

  const StringCipher& cipher_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  char* data_ = nullptr;
  std::vector<CipherSpan>* spans_ = nullptr;
  unsigned long generation_ = 0;
  int pending_ = 0;
  bool stop_ = false;
};

// Caps the threads ParallelDecipher::AvailableThreads() gives while it lives (tests, and
// callers that must stay on one core).
class DecipherThreadLimitScope {
 public:
  explicit DecipherThreadLimitScope(int threads);
  ~DecipherThreadLimitScope();
  DecipherThreadLimitScope(const DecipherThreadLimitScope&) = delete;
  DecipherThreadLimitScope& operator=(const DecipherThreadLimitScope&) = delete;

 private:
  int previous_;
};

}  // namespace ordal
