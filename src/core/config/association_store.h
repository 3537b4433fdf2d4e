#pragma once

#include <QMap>
#include <QString>

#include <array>
#include <memory>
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

// One of the five data-file extensions the program can own.
struct AssociationKind {
  QString extension;    // ".agf"
  QString caption;      // the check box: "代发数据文件 (*.agf)"
  QString description;  // the file class: "代发数据文件"
  int iconNumber = 0;   // 1 to 5
};

constexpr int kAssociationCount = 5;
const std::array<AssociationKind, kAssociationCount>& AssociationKinds();

// "QUELMORDAL" followed by the extension with its dot.
QString AssociationClassName(const QString& extension);
// The value that keeps an extension's previous owner.
QString AssociationOldValueName();

// The association algorithm of the file association dialog.
class FileAssociation {
 public:
  using States = std::array<bool, kAssociationCount>;

  // An extension is associated when its key's default value equals its class name exactly.
  static bool IsAssociated(const AssociationRegistry& registry, const QString& extension);
  static States Load(const AssociationRegistry& registry);

  // Associates the checked extensions that were not associated and removes the unchecked
  // ones that were; notifies the desktop once when anything changed. Returns whether
  // anything changed. A refused write throws; the changes made until then stay.
  static bool Apply(AssociationRegistry& registry, const States& loaded, const States& wanted,
                    const QString& programPath);

  static void Associate(AssociationRegistry& registry, const AssociationKind& kind,
                        const QString& programPath);
  static void Remove(AssociationRegistry& registry, const QString& extension);
};

// The registry in memory: tests, and the model the other stores are checked against.
class MemoryAssociationRegistry : public AssociationRegistry {
 public:
  bool KeyExists(const QString& key) const override;
  std::optional<QString> Value(const QString& key, const QString& name) const override;
  void SetValue(const QString& key, const QString& name, const QString& value) override;
  void DeleteValue(const QString& key, const QString& name) override;
  void DeleteKey(const QString& key) override;
  void NotifyChanged() override { ++notifications_; }

  int Writes() const { return writes_; }
  int Notifications() const { return notifications_; }
  // After `count` more writes every write throws, as a registry without rights would;
  // -1 allows all.
  void RefuseWritesAfter(int count) { writesLeft_ = count; }

 private:
  void checkWritable();
  // key (lower case) -> value name (lower case) -> value
  QMap<QString, QMap<QString, QString>> keys_;
  int writes_ = 0;
  int notifications_ = 0;
  int writesLeft_ = -1;
};

// The registry of this desktop: the user's classes on Windows, the XDG files elsewhere.
std::unique_ptr<AssociationRegistry> SystemAssociationRegistry();

}  // namespace ordal
