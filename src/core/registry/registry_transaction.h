#pragma once

#include <chrono>
#include <optional>

#include "registry/agreement_registry.h"
#include "registry/registry_lock.h"

namespace ordal {

// One change of Config.dat that no other program can come between: takes the registry lock,
// brings the registry up to date with the file (read again when another program saved it since,
// or when it was never read), lets the caller change it, and saves it on Commit. The lock is
// released when the transaction ends; without Commit nothing is written.
//
//   RegistryTransaction change(registry);
//   ... check and change `registry` ...
//   change.Commit();
class RegistryTransaction {
 public:
  // Throws OrdalError when the lock cannot be had (the registry is then as it was) and what
  // reading Config.dat throws (the registry is then empty and not loaded).
  explicit RegistryTransaction(AgreementRegistry& registry,
                               std::chrono::milliseconds wait = kRegistryLockWait);
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  // Whether the registry was read again: what it held before is gone.
  bool Reread() const { return reread_; }
  // Saves the registry as it is now; throws what AgreementRegistry::Save throws.
  void Commit();

 private:
  AgreementRegistry& registry_;
  std::optional<RegistryLock> lock_;
  bool reread_ = false;
};

}  // namespace ordal
