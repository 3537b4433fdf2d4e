#include "porting/mobile_format.h"

#include "datafiles/port_file_info.h"

namespace ordal {

namespace {

bool askMobileFile(PortFileInfo& info, bool forRead) {
  info.Title = QString::fromUtf8(forRead ? "读取深圳移动来盘文件" : "选择原始深圳移动来盘文件");
  info.Filter = QString::fromUtf8("Kovra汇总文件(*.ttl)|*.ttl");
  info.DefaultExt = QStringLiteral(".ttl");
  info.ForRead = forRead ? 1 : 0;
  info.Option = kPortFolderMode;
  return AskPortFile(info);
}

}  // namespace

MobileFormat::MobileFormat() {
  KovraForm = kKovraFixed;
  detailLayout_ = kMobileDetailLayout;
  mobile_ = true;
}

bool MobileFormat::SelectReadFile() {
  PortFileInfo info;
  if (!askMobileFile(info, true)) return false;
  FileName = info.FileName;
  // The document's records are replaced only by a successful import.
  return true;
}

bool MobileFormat::SelectWriteFile() {
  PortFileInfo info;
  if (!askMobileFile(info, false)) return false;
  FileName = info.FileName;
  return true;
}

}  // namespace ordal
