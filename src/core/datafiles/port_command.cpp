/*
 * Answers by linear search whether a document kind or an option stands in a command's own lists;
 * EveryDocument bypasses the kinds.
 */
#include "datafiles/port_command.h"

#include <algorithm>

namespace ordal {

bool PortCommand::OfferedFor(uint8_t documentKind) const {
  return EveryDocument ||
         std::find(DocumentKinds.begin(), DocumentKinds.end(), documentKind) != DocumentKinds.end();
}

bool PortCommand::Takes(PortOption option) const {
  return std::find(Options.begin(), Options.end(), option) != Options.end();
}

}  // namespace ordal
