/*
 * Holds one process-wide thread cap that each scope swaps in and restores on destruction, so
 * overlapping scopes must end in reverse order.
 */
#include "crypto/cipher_thread_limit_scope.h"

#include <atomic>

namespace ordal {

namespace {

std::atomic<int>& threadLimit() {
  static std::atomic<int> limit{0};
  return limit;
}

}  // namespace

CipherThreadLimitScope::CipherThreadLimitScope(int threads)
    : previous_(threadLimit().exchange(threads)) {}

CipherThreadLimitScope::~CipherThreadLimitScope() { threadLimit().store(previous_); }

int CipherThreadLimitScope::Current() { return threadLimit().load(); }

}  // namespace ordal
