#pragma once

#include <QByteArray>

#include <vector>

#include "registry/agreement_registry.h"

class QIODevice;

namespace ordal {

// The agreements of a Config.dat, in file order.
struct RegistryContent {
  std::vector<AgreementItem> Items;
  bool OlderFormat = false;  // plain-text blocks: the caller rewrites the file at once
};

// Decodes Config.dat from the device's current position to its end: the current format
// (marker 65535) under the registry key, else the older plain-text format. Throws
// DamagedDataError(DamagedRegistryMessage()) for anything short, impossible or out of range;
// never allocates more than the device holds.
RegistryContent ReadRegistry(QIODevice& device, const QByteArray& key);

// The current format of the given agreements, in array order.
QByteArray WriteRegistry(const AgreementRegistry& list, const QByteArray& key);

}  // namespace ordal
