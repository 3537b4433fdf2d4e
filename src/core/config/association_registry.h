#pragma once

#include <QString>

#include <optional>

namespace ordal {

// A small hierarchical key/value store shaped like the classes root of the Windows
// registry: keys are paths separated by backslashes ("QUELMORDAL.agf\Shell\Open\Command"),
// compared without regard to case; a value name "" is the key's default value.
// Writes that the store refuses throw OrdalError.
class AssociationRegistry {
 public:
  virtual ~AssociationRegistry() = default;

  virtual bool KeyExists(const QString& key) const = 0;
  // nullopt when the key or the value does not exist.
  virtual std::optional<QString> Value(const QString& key, const QString& name) const = 0;
  // Creates the key (and its parents) when missing.
  virtual void SetValue(const QString& key, const QString& name, const QString& value) = 0;
  virtual void DeleteValue(const QString& key, const QString& name) = 0;
  // Deletes the key with all its subkeys; nothing when it does not exist.
  virtual void DeleteKey(const QString& key) = 0;
  // Tells the desktop that file associations changed.
  virtual void NotifyChanged() = 0;
};

}  // namespace ordal
