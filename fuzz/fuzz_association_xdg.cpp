// The freedesktop.org association files on arbitrary bytes (mimeapps.list, ordal.xml,
// ordal.desktop, associations.ini and a program path, separated by marker lines): every key
// reads, and associating an extension and removing it again works on whatever the desktop
// left in them: the extension is then ours with the program's command, and afterwards not
// ours, with its previous owner back.
#include <QDir>
#include <QFile>

#include "config/association_store.h"
#include "config/association_xdg.h"
#include "config/file_association.h"
#include "fuzz_support.h"
#include "text/ordal_error.h"

namespace {

using namespace ordal;

fuzz::Environment* env = nullptr;

void readAll(const XdgAssociationRegistry& xdg) {
  for (const AssociationKind& kind : AssociationKinds()) {
    const QString cls = AssociationClassName(kind.extension);
    for (const QString& key :
         {kind.extension, cls, cls + QStringLiteral("\\Shell\\Open\\Command"),
          cls + QStringLiteral("\\DefaultIcon"), cls + QStringLiteral("\\Shell")}) {
      (void)xdg.KeyExists(key);
      (void)xdg.Value(key, QString());
      (void)xdg.Value(key, AssociationOldValueName());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  const QList<QByteArray> parts = fuzz::SplitParts(data, size, 5);
  const QString dataHome = env->Path(QStringLiteral("data"));
  const QString configHome = env->Path(QStringLiteral("config"));
  QDir(dataHome).removeRecursively();
  QDir(configHome).removeRecursively();
  XdgAssociationRegistry xdg(dataHome, configHome);
  const QString files[] = {xdg.MimeAppsPath(), xdg.PackagePath(), xdg.DesktopPath(),
                           xdg.StatePath()};
  for (int i = 0; i < 4; ++i) {
    if (parts[i].isEmpty()) continue;
    QDir().mkpath(QFileInfo(files[i]).absolutePath());
    fuzz::WriteFile(files[i], parts[i]);
  }
  readAll(xdg);

  const QString program = QString::fromUtf8(parts[4]).remove(QChar(0));
  const AssociationKind& kind = AssociationKinds()[size % kAssociationCount];
  const QString cls = AssociationClassName(kind.extension);
  if (FileAssociation::IsAssociated(xdg, kind.extension)) return 0;
  const std::optional<QString> previous = xdg.Value(kind.extension, QString());
  try {
    FileAssociation::Associate(xdg, kind, program);
  } catch (const OrdalError&) {
    return 0;  // a file that cannot be written, such as a folder in its place
  }
  if (!FileAssociation::IsAssociated(xdg, kind.extension)) std::abort();
  if (xdg.Value(cls + QStringLiteral("\\Shell\\Open\\Command"), QString()) !=
      QLatin1Char('"') + program + QStringLiteral("\" %1"))
    std::abort();
  readAll(xdg);
  FileAssociation::Remove(xdg, kind.extension);
  if (FileAssociation::IsAssociated(xdg, kind.extension)) std::abort();
  if (previous && !previous->isEmpty() && xdg.Value(kind.extension, QString()) != previous)
    std::abort();
  return 0;
}
