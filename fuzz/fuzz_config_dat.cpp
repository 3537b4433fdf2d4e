// Config.dat as the program loads it: any bytes in the configuration folder end in a loaded
// registry or in an error message, never in a crash, a hang or a huge allocation.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/app_paths.h"
#include "config/settings.h"
#include "registry/agreement_registry.h"
#include "text/ordal_error.h"

namespace {

QString& configFile() {
  static QString path;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir dir;
  if (!QFile::copy(ordal::AppPaths::ShippedDataDir() + QStringLiteral("/ordal.ini"),
                   dir.filePath(QStringLiteral("ordal.ini"))))
    std::abort();
  ordal::AppPaths::SetConfigDirOverride(dir.path());
  ordal::Settings::Reset();
  configFile() = ordal::AgreementRegistry::FileName();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QFile::remove(configFile() + QStringLiteral(".bak"));
  {
    QFile f(configFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  ordal::AgreementRegistry list;
  try {
    list.Load();
  } catch (const ordal::OrdalError& e) {
    if (e.message().isEmpty() || list.Loaded) std::abort();
    return 0;
  }
  if (!list.Loaded) std::abort();
  for (int i = 0; i < list.Count(); ++i) {
    const ordal::AgreementItem& item = list.Items(i);
    (void)list.HasKey(item.CurrentNumber(), item.CurrentKey());
  }
  // What was loaded saves and loads again to the same agreements.
  try {
    list.Save();
  } catch (const ordal::OrdalError&) {
    return 0;
  }
  ordal::AgreementRegistry again;
  again.Load();
  if (again.Count() != list.Count()) std::abort();
  for (int i = 0; i < list.Count(); ++i) {
    if (again.Items(i).CurrentNumber() != list.Items(i).CurrentNumber() ||
        again.Items(i).CurrentKey() != list.Items(i).CurrentKey() ||
        again.Items(i).Description != list.Items(i).Description)
      std::abort();
  }
  return 0;
}
