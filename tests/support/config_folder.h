#pragma once

// A scratch configuration folder: copies of the shipped files asked for, and the program's
// configuration folder while it lives (settings read afresh on both ends).

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

#include "config/app_paths.h"
#include "config/settings.h"

namespace ordal {

class ConfigFolder {
 public:
  explicit ConfigFolder(std::initializer_list<const char*> shipped = {"ordal.ini"}) {
    valid_ = dir_.isValid();
    for (const char* name : shipped)
      valid_ =
          valid_ && QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/") + QLatin1String(name),
                                dir_.filePath(QLatin1String(name)));
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
  }
  ~ConfigFolder() {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

  // False when the folder or a copy could not be made.
  bool isValid() const { return valid_; }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  bool valid_ = false;
};

}  // namespace ordal
