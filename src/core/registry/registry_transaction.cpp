#include "registry/registry_transaction.h"

#include "text/ordal_error.h"

namespace ordal {

TRegistryTransaction::TRegistryTransaction(TCnvList& registry, std::chrono::milliseconds wait)
    : registry_(registry) {
  try {
    lock_.emplace(wait);
  } catch (const OrdalError& error) {
    throw OrdalError(SaveFailureMessage(error.message()));
  }
  reread_ = registry_.catchUp(TCnvList::readFile());
}

TRegistryTransaction::~TRegistryTransaction() = default;

void TRegistryTransaction::Commit() { registry_.Save(); }

}  // namespace ordal
