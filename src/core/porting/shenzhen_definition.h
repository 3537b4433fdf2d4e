#pragma once

#include <QString>

#include "datafiles/port_command.h"
#include "datafiles/port_format.h"

namespace ordal {

// The face of a format of the 深圳 menu: it reads the bank's pair into a payroll or
// withholding document and answers it from a payroll return, by one command each way; its
// filter is the import's.
PortFormat::Definition ShenzhenDefinition(QString name, QString shortName, PortCommand import,
                                          PortCommand answer, PortFormat::Factory create);

}  // namespace ordal
