/*
 * Assembles a format definition around a ready pair of commands, import first and answer second.
 */
#include "porting/shenzhen_definition.h"

#include <utility>

#include "records/file_kind.h"

namespace ordal {

PortFormat::Definition ShenzhenDefinition(QString name, QString shortName, PortCommand import,
                                          PortCommand answer, PortFormat::Factory create) {
  PortFormat::Definition d;
  d.Name = std::move(name);
  d.ShortName = std::move(shortName);
  // Has to be read before import is moved into Commands; afterwards its Filter may be empty.
  d.Filter = import.Filter;
  d.ReadKinds = {kPayrollData, kWithholdingData};
  d.WriteKinds = {kPayrollReturn};
  d.Commands = {std::move(import), std::move(answer)};
  d.Create = std::move(create);
  return d;
}

}  // namespace ordal
