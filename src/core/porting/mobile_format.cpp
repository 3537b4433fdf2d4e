/*
 * Adapts the inherited fixed-width Kovra workers to the mobile pair by settings alone, and
 * publishes the pair as one port format with an import and an export command. Each file job gets
 * its own new object.
 */
#include "porting/mobile_format.h"

#include <memory>

#include "datafiles/port_format.h"
#include "porting/shenzhen_command.h"
#include "porting/shenzhen_definition.h"

namespace ordal {

namespace {

PortCommand command(PortDirection direction) {
  PortCommand c =
      ShenzhenCommand(direction, 2, {"miSZYDTo", "从深圳移动导入...", "读取深圳移动来盘文件"},
                      {"miToSZYD", "导出到深圳移动...", "选择原始深圳移动来盘文件"});
  c.Filter = QString::fromUtf8("Kovra汇总文件(*.ttl)|*.ttl");
  c.DefaultExtension = QStringLiteral(".ttl");
  c.FolderMode = true;
  // True for import and false for export, the one value assigned here that depends on the
  // direction.
  c.SetsHeader = direction == PortDirection::Import;
  return c;
}

}  // namespace

MobileFormat::MobileFormat() {
  KovraForm = kKovraFixed;
  detailLayout_ = kMobileDetailLayout;
  mobile_ = true;
}

const PortFormat& MobileFormat::Port() {
  static const PortFormat format(ShenzhenDefinition(
      QStringLiteral("深圳移动"), QStringLiteral("mobile"), command(PortDirection::Import),
      command(PortDirection::Export), [](PortDirection, uint8_t, const PortSettings&) {
        return std::unique_ptr<FileFormat>(std::make_unique<MobileFormat>());
      }));
  return format;
}

}  // namespace ordal
