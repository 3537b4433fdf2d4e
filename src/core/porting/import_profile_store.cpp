/*
 * Keeps import profiles as text files, one folder per document kind under a root folder, and finds
 * the one that suits a heading. The folder is read afresh on each call, since the object holds
 * nothing but the root path. Names, Load, Save and Remove share two gates, the name rules and the
 * kind's folder name, where an empty folder name means the kind has no profiles. Proposed builds
 * on Names and Load. Failures come back as false or nullopt, with the reason written only if the
 * caller gave a place for it.
 */
#include "porting/import_profile_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

#include "config/app_paths.h"
#include "datafiles/file_format.h"
#include "files/safe_save.h"
#include "files/whole_file.h"
#include "porting/heading_row.h"
#include "records/file_kind.h"

namespace ordal {

namespace {

const char kExtension[] = ".txt";
constexpr qint64 kMaxProfileBytes = qint64(64) * 1024;
constexpr qsizetype kMaxNameLength = 60;

// An empty result marks a kind without profiles. Callers must test it before touching the disk,
// because FolderOf would then yield the root folder with a trailing slash.
QString kindFolderName(int kind) {
  switch (kind) {
    case kPayrollData:
      return QStringLiteral("payroll");
    case kWithholdingData:
      return QStringLiteral("withholding");
    case kBatchData:
      return QStringLiteral("batch");
    default:
      return QString();
  }
}

}  // namespace

ImportProfileStore::ImportProfileStore(QString folder) : folder_(std::move(folder)) {}

QString ImportProfileStore::DefaultFolder() {
  return AppPaths::ConfigFile(QStringLiteral("profiles"));
}

// The name becomes part of a path, so separators and wildcards must be refused here; PathOf checks
// nothing itself.
std::optional<QString> ImportProfileStore::NameRefusal(const QString& name) {
  const QString t = name.trimmed();
  if (t.isEmpty()) return QStringLiteral("请输入导入方案的名称");
  if (t != name) return QStringLiteral("导入方案的名称前后不能有空格");
  // The size counts UTF-16 units: 60 pass, 61 are refused, and a character outside the basic plane
  // counts as two.
  if (t.size() > kMaxNameLength)
    return QStringLiteral("导入方案的名称不能超过%1个字").arg(kMaxNameLength);
  for (const QChar c : t) {
    if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("\\/:*?\"<>|").contains(c))
      return QStringLiteral("导入方案的名称不能含有 \\ / : * ? \" < > | 等符号");
  }
  if (t.startsWith(u'.') || t.endsWith(u'.'))
    return QStringLiteral("导入方案的名称不能以点开始或结束");
  return std::nullopt;
}

QString ImportProfileStore::FolderOf(int kind) const {
  return folder_ + u'/' + kindFolderName(kind);
}

QString ImportProfileStore::PathOf(int kind, const QString& name) const {
  return FolderOf(kind) + u'/' + name + QLatin1String(kExtension);
}

QStringList ImportProfileStore::Names(int kind) const {
  if (kindFolderName(kind).isEmpty()) return {};
  QStringList names;
  const QDir dir(FolderOf(kind));
  for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*") + QLatin1String(kExtension)},
                                                 QDir::Files, QDir::Name)) {
    // Only the last suffix is cut, so "a.b.txt" gives "a.b" and PathOf leads back to the same
    // file.
    const QString name = info.completeBaseName();
    // A file whose name Load would refuse, such as one with a blank before ".txt", is not listed.
    if (!NameRefusal(name)) names.append(name);
  }
  return names;
}

std::optional<ImportProfile> ImportProfileStore::Load(int kind, const QString& name,
                                                      QString* error) const {
  auto fail = [&](const QString& why) -> std::optional<ImportProfile> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (const std::optional<QString> refusal = NameRefusal(name)) return fail(*refusal);
  if (kindFolderName(kind).isEmpty()) return fail(QStringLiteral("该单据没有导入方案"));
  const QString path = PathOf(kind, name);
  if (!QFileInfo(path).isFile())
    return fail(
        QStringLiteral("没有名为\"%1\"的%2导入方案").arg(name, ImportProfile::KindWord(kind)));
  QByteArray bytes;
  try {
    bytes = ReadWholeFile(path, kMaxProfileBytes);
  } catch (const std::exception& e) {
    return fail(FailureTextOf(e));
  }
  QString why;
  std::optional<ImportProfile> profile = ImportProfile::FromText(bytes, &why);
  if (!profile) return fail(QStringLiteral("%1：%2").arg(path, why));
  // A file copied into another kind's folder still states its own kind and is refused here.
  if (profile->kind != kind)
    return fail(
        QStringLiteral("%1 是%2的导入方案，不能用于%3")
            .arg(path, ImportProfile::KindWord(profile->kind), ImportProfile::KindWord(kind)));
  // The file's name is the profile's name: a copy renamed by a clerk is known by its new name.
  profile->name = name;
  return profile;
}

bool ImportProfileStore::Save(const ImportProfile& profile, QString* error) const {
  if (const std::optional<QString> refusal = NameRefusal(profile.name)) {
    if (error) *error = *refusal;
    return false;
  }
  if (kindFolderName(profile.kind).isEmpty()) {
    if (error) *error = QStringLiteral("该单据没有导入方案");
    return false;
  }
  // mkpath also succeeds when the folder already exists, so only the first save of a kind creates
  // it.
  if (!QDir().mkpath(FolderOf(profile.kind))) {
    if (error) *error = QStringLiteral("无法创建文件夹 %1").arg(FolderOf(profile.kind));
    return false;
  }
  try {
    SafeSave::SaveBytes(PathOf(profile.kind, profile.name), profile.ToText());
  } catch (const std::exception& e) {
    if (error) *error = FailureTextOf(e);
    return false;
  }
  return true;
}

bool ImportProfileStore::Remove(int kind, const QString& name, QString* error) const {
  if (const std::optional<QString> refusal = NameRefusal(name)) {
    if (error) *error = *refusal;
    return false;
  }
  QFile file(PathOf(kind, name));
  // The kind is tested first, so the path built above for an unknown kind is never looked up.
  if (kindFolderName(kind).isEmpty() || !file.exists()) {
    if (error)
      *error =
          QStringLiteral("没有名为\"%1\"的%2导入方案").arg(name, ImportProfile::KindWord(kind));
    return false;
  }
  if (!file.remove()) {
    if (error) *error = QStringLiteral("无法删除 %1：%2").arg(file.fileName(), file.errorString());
    return false;
  }
  return true;
}

std::optional<ImportProfile> ImportProfileStore::Proposed(int kind,
                                                          const HeadingRow& heading) const {
  std::optional<ImportProfile> best;
  int bestTitles = 0;
  for (const QString& name : Names(kind)) {
    std::optional<ImportProfile> profile = Load(kind, name, nullptr);
    if (!profile || !profile->Matches(heading)) continue;
    // Counted before the profile is moved into best, which leaves it unusable.
    const int titles = profile->TitlesFound(heading);
    // Strictly greater keeps the earlier name on a tie: with counts 3, 5, 5 the second profile
    // stays.
    if (titles > bestTitles) {
      best = std::move(profile);
      bestTitles = titles;
    }
  }
  return best;
}

}  // namespace ordal
