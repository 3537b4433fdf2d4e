// Config.dat reader: any bytes end in agreements or in the damaged-file message, never in a
// crash, a hang or a huge allocation.
#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "registry/registry_file.h"
#include "text/damaged_data_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  static const QByteArray key = ordal::Settings::RegistryKey();
  try {
    const ordal::RegistryContent content = ordal::ReadRegistry(buffer, key);
    for (const ordal::AgreementItem& item : content.Items) {
      (void)item.CurrentNumber();
      (void)item.CurrentKey();
    }
  } catch (const ordal::DamagedDataError&) {
  }
  return 0;
}
