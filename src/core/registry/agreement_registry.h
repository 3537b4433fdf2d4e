#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "registry/agreement_item.h"
#include "registry/agreement_row.h"
#include "text/gbk.h"

namespace ordal {

class RegistryTransaction;

// The agreement registry, kept in Config.dat of the configuration folder. Other programs may
// change the file at any time (another window, ordal-cli): changes made here go through a
// RegistryTransaction, which reads the file again under its lock first.
class AgreementRegistry {
 public:
  bool Loaded = false;  // false until Config.dat has been read

  // Reads Config.dat (an older-format file is converted and saved at once). Throws
  // DamagedDataError for a damaged file (left as it is) and OrdalError when it cannot be
  // read; Loaded stays false then.
  void Load();
  // Reads Config.dat again when another program saved it since it was read or written here
  // (or it was never read); true when it did, and what was in memory is gone. Throws what Load
  // throws.
  bool Refresh();
  // Writes this registry as the whole of Config.dat, under the registry lock. The file it
  // replaces is first kept, complete, as Config.dat.bak; both are owner-only. Throws OrdalError
  // with the system's cause on failure; both files are then as they were.
  void Save();
  // SHA-256 of the Config.dat this registry was last read from or written to; empty for none.
  const QByteArray& DiskDigest() const { return digest_; }

  AgreementItem& Add();
  int Count() const { return static_cast<int>(items_.size()); }
  AgreementItem& Items(int index) { return *items_.at(size_t(index)); }
  const AgreementItem& Items(int index) const { return *items_.at(size_t(index)); }
  // A handle that expires when the agreement is deleted or the registry reloaded.
  std::weak_ptr<AgreementItem> Handle(int index) const { return items_.at(size_t(index)); }
  int IndexOf(const AgreementItem* item) const;  // -1 when not in the registry
  void Delete(int index);
  void Clear();

  // Current numbers only, compared exactly.
  AgreementItem* FindByNumber(const GbkString& number);
  const AgreementItem* FindByNumber(const GbkString& number) const;
  GbkString DescriptionOf(const GbkString& number) const;
  GbkString KeyOf(const GbkString& number) const;
  // The whole history, compared exactly.
  bool HasNumber(const GbkString& number) const;
  bool HasKey(const GbkString& number, const GbkString& key) const;

  static QString FileName();  // Config.dat in the configuration folder

 private:
  friend class RegistryTransaction;
  // Config.dat's bytes; none when there is no file.
  static std::optional<QByteArray> readFile();
  // Reads those bytes when they are not what the registry was read from; true when it did.
  bool catchUp(const std::optional<QByteArray>& bytes);
  void take(const std::optional<QByteArray>& bytes);
  void convertOlder();

  std::vector<std::shared_ptr<AgreementItem>> items_;
  QByteArray digest_;
  bool olderFormat_ = false;  // read from the older format and not yet rewritten
};

// The one registry of the program, loaded on first use and again whenever Loaded is false
// (so a failed load is retried). Throws what Load throws.
AgreementRegistry& GetCnvList();

// The current numbers of the agreements of one kind, in registry order, for a pick list.
QStringList FillNumberBox(const AgreementRegistry& list, int kind);
// The rows of an agreement list view for one kind, in registry order.
QList<AgreementRow> FillAgreementList(const AgreementRegistry& list, int kind);
AgreementRow AgreementRowOf(const AgreementItem& item);

// The message of a damaged Config.dat.
QString DamagedRegistryMessage();
// The message of a save of Config.dat that failed for that reason.
QString SaveFailureMessage(const QString& detail);

}  // namespace ordal
