#include "porting/mobile_format.h"

#include <memory>

#include "datafiles/port_format.h"

namespace ordal {

namespace {

PortCommand command(PortDirection direction) {
  const bool reading = direction == PortDirection::Import;
  PortCommand c;
  c.Direction = direction;
  c.Name = reading ? QStringLiteral("miSZYDTo") : QStringLiteral("miToSZYD");
  c.Caption = reading ? QStringLiteral("从深圳移动导入...") : QStringLiteral("导出到深圳移动...");
  c.Menu = QStringLiteral("深圳");
  c.Section = 2;
  c.DocumentKinds = reading ? std::vector<uint8_t>{kPayrollData, kWithholdingData}
                            : std::vector<uint8_t>{kPayrollReturn};
  c.Title = QString::fromUtf8(reading ? "读取深圳移动来盘文件" : "选择原始深圳移动来盘文件");
  c.Filter = QString::fromUtf8("Kovra汇总文件(*.ttl)|*.ttl");
  c.DefaultExtension = QStringLiteral(".ttl");
  c.FolderMode = true;
  c.SetsHeader = reading;
  if (!reading) c.Options = {PortOption::SourcePair};
  return c;
}

}  // namespace

MobileFormat::MobileFormat() {
  KovraForm = kKovraFixed;
  detailLayout_ = kMobileDetailLayout;
  mobile_ = true;
}

const PortFormat& MobileFormat::Port() {
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("深圳移动");
    d.ShortName = QStringLiteral("mobile");
    d.ReadKinds = {kPayrollData, kWithholdingData};
    d.WriteKinds = {kPayrollReturn};
    d.Commands = {command(PortDirection::Import), command(PortDirection::Export)};
    d.Filter = d.Commands.front().Filter;
    d.Create = [](PortDirection, uint8_t, const PortSettings&) {
      return std::unique_ptr<FileFormat>(std::make_unique<MobileFormat>());
    };
    return d;
  }());
  return format;
}

}  // namespace ordal
