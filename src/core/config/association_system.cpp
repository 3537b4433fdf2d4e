/*
 * Chooses the registry class at build time; each call gives the caller a new object to own.
 */
#include "config/association_store.h"
#include "config/association_windows.h"
#include "config/association_xdg.h"

namespace ordal {

std::unique_ptr<AssociationRegistry> SystemAssociationRegistry() {
#ifdef Q_OS_WIN
  return std::make_unique<WindowsAssociationRegistry>();
#else
  return std::make_unique<XdgAssociationRegistry>();
#endif
}

}  // namespace ordal
