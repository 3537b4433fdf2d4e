#pragma once

#include <QString>

#include <chrono>

namespace ordal {

// How long a program waits for another one to finish its change of Config.dat. A change takes
// milliseconds; a program that holds the lock longer has hung.
constexpr std::chrono::milliseconds kRegistryLockWait{10000};

// The lock of Config.dat (Config.dat.lock beside it), held from reading the registry to saving
// it, so that two programs never change it at once. A lock left by a program that died is taken
// over. Within one thread the lock may be taken again while held (a save inside a change).
class RegistryLock {
 public:
  // Waits at most `wait`; throws OrdalError saying who holds the lock, or why it cannot be made.
  explicit RegistryLock(std::chrono::milliseconds wait = kRegistryLockWait);
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  static QString FileName();  // Config.dat.lock in the configuration folder

 private:
  QString fileName_;
};

}  // namespace ordal
