#pragma once

#include "datafiles/port_command.h"

namespace ordal {

// The names of a command of the 深圳 menu: its object name, menu entry and dialog title.
struct ShenzhenNames {
  const char* Name;
  const char* Caption;
  const char* Title;
};
// A command of the 深圳 menu in its section: an import into the payroll and withholding
// documents, or an answer from a payroll return beside the source it answers.
PortCommand ShenzhenCommand(PortDirection direction, int section, const ShenzhenNames& import,
                            const ShenzhenNames& answer);

}  // namespace ordal
