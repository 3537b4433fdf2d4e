#pragma once

namespace ordal {

// Caps the threads ParallelCipher::AvailableThreads() gives while it lives (tests, and
// callers that must stay on one core).
class CipherThreadLimitScope {
 public:
  explicit CipherThreadLimitScope(int threads);
  ~CipherThreadLimitScope();
  CipherThreadLimitScope(const CipherThreadLimitScope&) = delete;
  CipherThreadLimitScope& operator=(const CipherThreadLimitScope&) = delete;

  // The cap in force; 0 for none.
  static int Current();

 private:
  int previous_;
};

}  // namespace ordal
