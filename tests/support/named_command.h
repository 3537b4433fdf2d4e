#pragma once

#include <QString>

#include <gtest/gtest.h>

#include "datafiles/port_command.h"
#include "porting/format_registry.h"

namespace ordal {

// The registry's command of that name (its menu entry's object name); a name no format
// offers fails the test.
inline const PortCommand& NamedCommand(const char* name) {
  if (const auto entry = FormatRegistry::CommandNamed(QString::fromLatin1(name)))
    return *entry->Command;
  ADD_FAILURE() << "no command " << name;
  static const PortCommand none;
  return none;
}

}  // namespace ordal
