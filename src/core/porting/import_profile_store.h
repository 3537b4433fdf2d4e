#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "porting/import_profile.h"

namespace ordal {

class HeadingRow;

// The import profiles of the user, one plain-text file per profile in the configuration
// folder: profiles/<kind>/<name>.txt (kind: payroll, withholding, batch). A file copied
// there from a colleague is found like one saved here.
class ImportProfileStore {
 public:
  // The folder of the store; the user's configuration folder's "profiles" by default.
  explicit ImportProfileStore(QString folder = DefaultFolder());
  static QString DefaultFolder();

  // Why a name cannot be a profile's (it would not be a plain file name in the folder), or
  // nullopt.
  static std::optional<QString> NameRefusal(const QString& name);

  // The names of the kind's profiles, sorted.
  QStringList Names(int kind) const;
  // The profile; nullopt with the reason in `error` when there is none or its file is damaged.
  std::optional<ImportProfile> Load(int kind, const QString& name, QString* error) const;
  // Saves (replaces) the profile's file; false with the reason in `error`.
  bool Save(const ImportProfile& profile, QString* error) const;
  bool Remove(int kind, const QString& name, QString* error) const;
  // Of the kind's profiles that match the heading, the one naming the most titles (the first
  // by name of equals); nullopt when none does. Damaged files are passed over.
  std::optional<ImportProfile> Proposed(int kind, const HeadingRow& heading) const;

  QString PathOf(int kind, const QString& name) const;
  QString FolderOf(int kind) const;

 private:
  QString folder_;
};

}  // namespace ordal
