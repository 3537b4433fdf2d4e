#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>

#include "config/association_store.h"

namespace ordal {

// The association registry on a freedesktop.org desktop. The registry's keys map onto the
// files every XDG desktop reads:
//  - an extension key's default value is the default handler of the extension's MIME type in
//    $XDG_CONFIG_HOME/mimeapps.list ("ordal.desktop" reads as the program's class name);
//  - a file class is a MIME type with its description and glob in the shared-mime-info
//    package $XDG_DATA_HOME/mime/packages/ordal.xml;
//  - a class's open command is $XDG_DATA_HOME/applications/ordal.desktop listing the type;
//  - the previous owner and the icon value, which no XDG file carries, are kept in
//    $XDG_DATA_HOME/ordal/associations.ini, with what the program added to the user's
//    folders (folders, the default group of mimeapps.list, the caches), so that removing
//    the last association takes exactly that away again.
// Only the five extensions and their classes exist in this registry.
class XdgAssociationRegistry : public AssociationRegistry {
 public:
  // The user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME and their defaults).
  XdgAssociationRegistry();
  XdgAssociationRegistry(const QString& dataHome, const QString& configHome);

  bool KeyExists(const QString& key) const override;
  std::optional<QString> Value(const QString& key, const QString& name) const override;
  void SetValue(const QString& key, const QString& name, const QString& value) override;
  void DeleteValue(const QString& key, const QString& name) override;
  void DeleteKey(const QString& key) override;
  // Refreshes the MIME and desktop databases with the desktop's own tools, when present, where
  // a file of ours changed; with no association left, removes what the program had added.
  void NotifyChanged() override;

  static QString MimeTypeOf(const QString& extension);  // application/x-ordal-agf
  static QString DesktopId() { return QStringLiteral("ordal.desktop"); }

  QString PackagePath() const;
  QString DesktopPath() const;
  QString MimeAppsPath() const;
  QString StatePath() const;

 private:
  enum class Part { None, Extension, Class, ClassPath, Command, Icon };
  struct Target {
    Part part = Part::None;
    QString extension;  // ".agf", lower case
  };
  static Target parse(const QString& key);

  // mimeapps.list [Default Applications]
  std::optional<QString> defaultHandler(const QString& mimeType) const;
  void setDefaultHandler(const QString& mimeType, const std::optional<QString>& handler);
  void dropEmptyGroupWeAdded(QStringList& lines, qsizetype groupAt, qsizetype groupEnd);
  // ordal.xml: extension -> description
  QMap<QString, QString> readPackage() const;
  void writePackage(const QMap<QString, QString>& types);
  // ordal.desktop: the program and the types it opens
  struct Desktop {
    QString program;
    QStringList mimeTypes;
  };
  Desktop readDesktop() const;
  void writeDesktop(const Desktop& desktop);
  // associations.ini
  std::optional<QString> stateValue(const QString& group, const QString& extension) const;
  void setStateValue(const QString& group, const QString& extension,
                     const std::optional<QString>& value);

  // what the program added
  bool anyAssociation() const;
  void removeWhatWeCreated();
  bool created(const QString& key) const;
  void setCreated(const QString& key, bool value);
  // Writes a file, noting the folders it had to make.
  void writeFile(const QString& path, const QByteArray& content);
  void writeState(const std::function<void(QSettings&)>& change);

  QString dataHome_;
  QString configHome_;
  bool packageChanged_ = false;
  bool desktopChanged_ = false;
};

}  // namespace ordal
