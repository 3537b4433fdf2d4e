#include "registry/agreement_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include "config/app_paths.h"
#include "config/settings.h"
#include "registry/registry_file.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The most-recently-used rule shared by the number and the key histories: returns the entry
// that now holds `value` at age 0, and whether it is new to the history.
template <typename Rec, typename ValueOf>
std::pair<Rec*, bool> makeCurrent(QList<Rec>& entries, const GbkString& value, ValueOf valueOf) {
  qsizetype match = -1, oldest = -1;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (valueOf(entries[i]) == value) {
      match = i;
      break;
    }
    if (entries[i].Age == kHistoryDepth - 1) oldest = i;
  }
  if (match >= 0) {
    const int32_t age = entries[match].Age;
    if (age != 0) {
      for (Rec& e : entries)
        if (e.Age < age) ++e.Age;
      entries[match].Age = 0;
    }
    return {&entries[match], false};
  }
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (i != oldest) ++entries[i].Age;
  if (oldest < 0) {
    entries.append(Rec{});
    oldest = entries.size() - 1;
  }
  entries[oldest].Age = 0;
  return {&entries[oldest], true};
}

QString saveFailure(const QString& detail) {
  return QStringLiteral("保存配置文件Config.dat失败: %1").arg(detail);
}

}  // namespace

QString DamagedRegistryMessage() { return QStringLiteral("配置文件Config.dat已损坏."); }

GbkString TCnvItem::CurrentNumber() const {
  for (const TCnvNbrRec& n : Numbers)
    if (n.Age == 0) return n.Number;
  return {};
}

GbkString TCnvItem::CurrentKey() const {
  for (const TCnvNbrRec& n : Numbers) {
    if (n.Age != 0) continue;
    for (const TCnvKeyRec& k : n.Keys)
      if (k.Age == 0) return k.Key;
    return {};
  }
  return {};
}

void TCnvItem::SetCurrent(const GbkString& number, const GbkString& key) {
  auto [entry, isNew] = makeCurrent(
      Numbers, number, [](const TCnvNbrRec& n) -> const GbkString& { return n.Number; });
  if (isNew) {
    entry->Number = number;
    entry->Keys = {TCnvKeyRec{key, 0}};
    return;
  }
  auto [keyEntry, keyIsNew] =
      makeCurrent(entry->Keys, key, [](const TCnvKeyRec& k) -> const GbkString& { return k.Key; });
  if (keyIsNew) keyEntry->Key = key;
}

QString TCnvList::FileName() { return AppPaths::ConfigFile(QStringLiteral("Config.dat")); }

void TCnvList::Load() {
  Clear();
  Loaded = false;
  const QString fileName = FileName();
  if (!QFileInfo::exists(fileName)) {
    Loaded = true;
    return;
  }
  RegistryContent content;
  {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw OrdalError(QStringLiteral("无法读取配置文件Config.dat: %1").arg(file.errorString()));
    content = ReadRegistry(file, Settings::RegistryKey());
  }
  for (TCnvItem& item : content.Items)
    items_.push_back(std::make_shared<TCnvItem>(std::move(item)));
  if (content.OlderFormat) Save();
  Loaded = true;
}

// A complete new file replaces the old one in one rename, so a failure at any point leaves the
// previous registry as it was; the previous one is kept beside it as Config.dat.bak.
void TCnvList::Save() const {
  const QByteArray bytes = WriteRegistry(*this, Settings::RegistryKey());
  const QString fileName = FileName();
  QSaveFile file(fileName);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) throw OrdalError(saveFailure(file.errorString()));
  // It holds the agreement keys: owner only.
  file.setPermissions(kOwnerOnly);
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    throw OrdalError(saveFailure(error));
  }
  if (QFileInfo::exists(fileName)) {
    const QString backup = fileName + QStringLiteral(".bak");
    QFile old(fileName);
    if ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !old.copy(backup)) {
      const QString error = old.errorString();
      file.cancelWriting();
      throw OrdalError(saveFailure(error));
    }
    QFile::setPermissions(backup, kOwnerOnly);
  }
  if (!file.commit()) throw OrdalError(saveFailure(file.errorString()));
}

TCnvItem& TCnvList::Add() {
  items_.push_back(std::make_shared<TCnvItem>());
  return *items_.back();
}

int TCnvList::IndexOf(const TCnvItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

void TCnvList::Delete(int index) { items_.erase(items_.begin() + qsizetype(index)); }

void TCnvList::Clear() { items_.clear(); }

TCnvItem* TCnvList::FindByNumber(const GbkString& number) {
  for (const auto& item : items_)
    if (item->CurrentNumber() == number) return item.get();
  return nullptr;
}

const TCnvItem* TCnvList::FindByNumber(const GbkString& number) const {
  return const_cast<TCnvList*>(this)->FindByNumber(number);
}

GbkString TCnvList::DescriptionOf(const GbkString& number) const {
  const TCnvItem* item = FindByNumber(number);
  return item ? item->Description : GbkString();
}

GbkString TCnvList::KeyOf(const GbkString& number) const {
  const TCnvItem* item = FindByNumber(number);
  return item ? item->CurrentKey() : GbkString();
}

bool TCnvList::HasNumber(const GbkString& number) const {
  for (const auto& item : items_)
    for (const TCnvNbrRec& n : item->Numbers)
      if (n.Number == number) return true;
  return false;
}

bool TCnvList::HasKey(const GbkString& number, const GbkString& key) const {
  for (const auto& item : items_)
    for (const TCnvNbrRec& n : item->Numbers)
      if (n.Number == number && std::any_of(n.Keys.begin(), n.Keys.end(),
                                            [&](const TCnvKeyRec& k) { return k.Key == key; }))
        return true;
  return false;
}

TCnvList& GetCnvList() {
  static TCnvList registry;
  if (!registry.Loaded) registry.Load();
  return registry;
}

TAgreementRow AgreementRowOf(const TCnvItem& item) {
  const GbkString key = item.CurrentKey();
  return {item.CurrentNumber(), item.Description, GbkString(key.size(), '*'), key};
}

QStringList FillNumberBox(const TCnvList& list, int kind) {
  QStringList numbers;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i).Kind == kind) numbers.append(FromGbk(list.Items(i).CurrentNumber()));
  return numbers;
}

QList<TAgreementRow> FillAgreementList(const TCnvList& list, int kind) {
  QList<TAgreementRow> rows;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i).Kind == kind) rows.append(AgreementRowOf(list.Items(i)));
  return rows;
}

}  // namespace ordal
