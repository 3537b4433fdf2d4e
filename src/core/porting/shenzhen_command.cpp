/*
 * Both directions share one pattern: the direction alone picks which set of names is used, which
 * document kinds the command serves and whether Options is filled, so a caller hands over both
 * sets each time.
 */
#include "porting/shenzhen_command.h"

#include "records/file_kind.h"

namespace ordal {

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

PortCommand ShenzhenCommand(PortDirection direction, int section, const ShenzhenNames& import,
                            const ShenzhenNames& answer) {
  const bool reading = direction == PortDirection::Import;
  const ShenzhenNames& names = reading ? import : answer;
  PortCommand c;
  c.Direction = direction;
  c.Name = QLatin1String(names.Name);
  c.Caption = u(names.Caption);
  c.Title = u(names.Title);
  c.Menu = u("深圳");
  c.Section = section;
  c.DocumentKinds = reading ? std::vector<uint8_t>{kPayrollData, kWithholdingData}
                            : std::vector<uint8_t>{kPayrollReturn};
  // An import keeps whatever Options a new PortCommand has.
  if (!reading) c.Options = {PortOption::SourcePair};
  return c;
}

}  // namespace ordal
