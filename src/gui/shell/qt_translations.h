#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

namespace ordal {

// The folders searched for Qt's own translations: Qt's translation folder, then the
// "translations" folder beside the executable (where a Windows installation keeps them).
QStringList QtTranslationFolders();

// Loads Qt's own texts in simplified Chinese (the file and print dialogs, the standard
// buttons) from the first of `folders` that holds them and installs them in the application;
// the default locale becomes simplified Chinese in any case. Returns the installed translator,
// owned by the application; nullptr when none was found.
QTranslator* InstallQtTranslations(const QStringList& folders = QtTranslationFolders());

}  // namespace ordal
