#include "registry/agreement_registry.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "config/app_paths.h"
#include "config/settings.h"
#include "files/safe_save_group.h"
#include "registry/agreement_number_record.h"
#include "registry/agreement_row.h"
#include "registry/registry_file.h"
#include "registry/registry_lock.h"
#include "registry/registry_transaction.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QByteArray digestOf(const std::optional<QByteArray>& bytes) {
  return bytes ? QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) : QByteArray();
}

}  // namespace

QString DamagedRegistryMessage() { return QStringLiteral("配置文件Config.dat已损坏."); }

QString SaveFailureMessage(const QString& detail) {
  return QStringLiteral("保存配置文件Config.dat失败: %1").arg(detail);
}

QString AgreementRegistry::FileName() { return AppPaths::ConfigFile(QStringLiteral("Config.dat")); }

std::optional<QByteArray> AgreementRegistry::readFile() {
  const QString fileName = FileName();
  const QFileInfo info(fileName);
  if (!info.exists()) return std::nullopt;
  // Opening a pipe or a device would wait for a writer, or read without end.
  if (!info.isFile())
    throw OrdalError(QStringLiteral("无法读取配置文件Config.dat: 它不是普通文件"));
  QFile file(fileName);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (!file.isOpen() || file.error() != QFileDevice::NoError)
    throw OrdalError(QStringLiteral("无法读取配置文件Config.dat: %1").arg(file.errorString()));
  return bytes;
}

void AgreementRegistry::take(const std::optional<QByteArray>& bytes) {
  Clear();
  Loaded = false;
  olderFormat_ = false;
  digest_.clear();
  if (bytes) {
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    RegistryContent content = ReadRegistry(buffer, Settings::RegistryKey());
    for (AgreementItem& item : content.Items)
      items_.push_back(std::make_shared<AgreementItem>(std::move(item)));
    olderFormat_ = content.OlderFormat;
  }
  digest_ = digestOf(bytes);
  Loaded = true;
}

bool AgreementRegistry::catchUp(const std::optional<QByteArray>& bytes) {
  if (Loaded && digestOf(bytes) == digest_) return false;
  take(bytes);
  return true;
}

// Under the lock, so that two programs never convert (and back up) the same file twice.
void AgreementRegistry::convertOlder() {
  if (!olderFormat_) return;
  try {
    RegistryTransaction change(*this);
    if (olderFormat_) change.Commit();
  } catch (...) {
    Loaded = false;
    throw;
  }
}

void AgreementRegistry::Load() {
  take(readFile());
  convertOlder();
}

bool AgreementRegistry::Refresh() {
  if (!catchUp(readFile())) return false;
  convertOlder();
  return true;
}

// Both files are written and on the disk before either is replaced, the backup first: a
// failure leaves both as they were, and a kill between the two renames leaves the backup level
// with Config.dat, never behind it. The keys are the owner's alone, whatever the files were.
void AgreementRegistry::Save() {
  const QByteArray bytes = WriteRegistry(*this, Settings::RegistryKey());
  const QString fileName = FileName();
  try {
    RegistryLock lock;
    SafeSaveGroup saves;
    if (const std::optional<QByteArray> previous = readFile()) {
      SafeSave& backup = saves.Add(fileName + QStringLiteral(".bak"));
      backup.SetOwnerOnly();
      backup.Write(*previous);
    }
    SafeSave& registry = saves.Add(fileName);
    registry.SetOwnerOnly();
    registry.Write(bytes);
    saves.Commit();
  } catch (const OrdalError& error) {
    throw OrdalError(SaveFailureMessage(error.message()));
  }
  digest_ = digestOf(bytes);
  olderFormat_ = false;
}

AgreementItem& AgreementRegistry::Add() {
  items_.push_back(std::make_shared<AgreementItem>());
  return *items_.back();
}

int AgreementRegistry::IndexOf(const AgreementItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

void AgreementRegistry::Delete(int index) { items_.erase(items_.begin() + qsizetype(index)); }

void AgreementRegistry::Clear() { items_.clear(); }

AgreementItem* AgreementRegistry::FindByNumber(const GbkString& number) {
  for (const auto& item : items_)
    if (item->CurrentNumber() == number) return item.get();
  return nullptr;
}

const AgreementItem* AgreementRegistry::FindByNumber(const GbkString& number) const {
  return const_cast<AgreementRegistry*>(this)->FindByNumber(number);
}

GbkString AgreementRegistry::DescriptionOf(const GbkString& number) const {
  const AgreementItem* item = FindByNumber(number);
  return item ? item->Description : GbkString();
}

GbkString AgreementRegistry::KeyOf(const GbkString& number) const {
  const AgreementItem* item = FindByNumber(number);
  return item ? item->CurrentKey() : GbkString();
}

bool AgreementRegistry::HasNumber(const GbkString& number) const {
  for (const auto& item : items_)
    for (const AgreementNumberRecord& n : item->Numbers)
      if (n.Number == number) return true;
  return false;
}

bool AgreementRegistry::HasKey(const GbkString& number, const GbkString& key) const {
  for (const auto& item : items_)
    for (const AgreementNumberRecord& n : item->Numbers)
      if (n.Number == number &&
          std::any_of(n.Keys.begin(), n.Keys.end(),
                      [&](const AgreementKeyRecord& k) { return k.Key == key; }))
        return true;
  return false;
}

AgreementRegistry& GetCnvList() {
  static AgreementRegistry registry;
  if (!registry.Loaded) registry.Load();
  return registry;
}

AgreementRow AgreementRowOf(const AgreementItem& item) {
  const GbkString key = item.CurrentKey();
  return {item.CurrentNumber(), item.Description, GbkString(key.size(), '*'), key};
}

QStringList FillNumberBox(const AgreementRegistry& list, int kind) {
  QStringList numbers;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i).Kind == kind) numbers.append(FromGbk(list.Items(i).CurrentNumber()));
  return numbers;
}

QList<AgreementRow> FillAgreementList(const AgreementRegistry& list, int kind) {
  QList<AgreementRow> rows;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i).Kind == kind) rows.append(AgreementRowOf(list.Items(i)));
  return rows;
}

}  // namespace ordal
