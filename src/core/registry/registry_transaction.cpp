/*
 * Takes the lock before it reads the file, so what catchUp compares with the registry stays
 * current until Commit; a failed lock is reported in the words of a failed save.
 */
#include "registry/registry_transaction.h"

#include "text/ordal_error.h"

namespace ordal {

RegistryTransaction::RegistryTransaction(AgreementRegistry& registry,
                                         std::chrono::milliseconds wait)
    : registry_(registry) {
  try {
    lock_.emplace(wait);
  } catch (const OrdalError& error) {
    throw OrdalError(SaveFailureMessage(error.message()));
  }
  reread_ = registry_.catchUp(AgreementRegistry::readFile());
}

RegistryTransaction::~RegistryTransaction() = default;

void RegistryTransaction::Commit() { registry_.Save(); }

}  // namespace ordal
