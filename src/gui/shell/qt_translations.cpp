#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ordal {

QStringList QtTranslationFolders() {
  QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  if (QCoreApplication::instance() != nullptr)
    folders.append(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")));
  return folders;
}

QTranslator* InstallQtTranslations(const QStringList& folders) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  // Chinese whatever the desktop's language: the whole program speaks it.
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  // Also what Qt shows through the default locale: the file dialog's file types, month names.
  QLocale::setDefault(chinese);
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    auto* translator = new QTranslator(app);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
      return translator;
    delete translator;
  }
  return nullptr;
}

}  // namespace ordal
