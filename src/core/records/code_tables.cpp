/*
 * Indexes the sections of Param.ini for lookup by code and keeps one shared set of tables for the
 * process. The constructor builds all the indexes, and the lookups afterwards only read them. The
 * free functions go through CodeTableCache, which loads the file on first use under a mutex and
 * hands out shared ownership, so replacing or resetting the cache leaves tables already handed out
 * intact.
 */
#include "records/code_tables.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "config/app_paths.h"

namespace ordal {

namespace {

constexpr char kOccupations[] = "CIVCTCOD";

QMutex& cacheMutex() {
  static QMutex mutex;
  return mutex;
}

// Hold cacheMutex around each use of this slot; the function itself takes no lock.
std::shared_ptr<const CodeTables>& cacheSlot() {
  static std::shared_ptr<const CodeTables> tables;
  return tables;
}

}  // namespace

// indexes_ runs parallel to sections_, so one section number serves both lists.
CodeTables::CodeTables(QList<CodeSection> sections) : sections_(std::move(sections)) {
  indexes_.reserve(sections_.size());
  for (qsizetype s = 0; s < sections_.size(); ++s) {
    const QByteArray key = UpperAscii(sections_[s].name);
    // Of sections with the same name the first is found by name; later ones remain only in
    // Sections().
    if (!byName_.contains(key)) byName_.insert(key, s);
    Index index;
    const QList<CodeLine>& lines = sections_[s].lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      // The first line of a code counts.
      if (!index.exact.contains(lines[i].code)) index.exact.insert(lines[i].code, i);
      const QByteArray upper = UpperAscii(lines[i].code);
      if (!index.anyCase.contains(upper)) index.anyCase.insert(upper, i);
    }
    indexes_.append(std::move(index));
  }
  // Must follow the loop, since SectionIndex reads the name index filled there.
  occupations_ = SectionIndex(QByteArray(kOccupations));
  if (occupations_ >= 0) {
    for (const CodeLine& category : sections_[occupations_].lines) {
      occupationSubTables_.append(SectionIndex(QByteArray(kOccupations) + '_' + category.code));
    }
  }
}

CodeTables CodeTables::FromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return CodeTables();
  return CodeTables(ParseParamIni(file.readAll()));
}

qsizetype CodeTables::SectionIndex(const QByteArray& name) const {
  return byName_.value(UpperAscii(name), -1);
}

// The pointer leads into this object, so it must not outlive the tables.
const CodeSection* CodeTables::Section(const QByteArray& name) const {
  const qsizetype s = SectionIndex(name);
  return s < 0 ? nullptr : &sections_[s];
}

QStringList CodeTables::Items(const QByteArray& section) const {
  QStringList items;
  const CodeSection* table = Section(section);
  if (!table) return items;
  items.reserve(table->lines.size());
  for (const CodeLine& line : table->lines) {
    items.append(FromGbk(line.code) + kItemSeparator + FromGbk(line.name));
  }
  return items;
}

bool CodeTables::HasCode(const QByteArray& section, const GbkString& code) const {
  const qsizetype s = SectionIndex(section);
  return s >= 0 && indexes_[s].exact.contains(code);
}

GbkString CodeTables::CodeText(const QByteArray& section, const GbkString& code) const {
  const qsizetype s = SectionIndex(section);
  if (s < 0) return {};
  const QByteArray upper = UpperAscii(code);
  const qsizetype direct = indexes_[s].anyCase.value(upper, -1);
  // A direct match ends the search even if its name is empty; in the sub-tables below, an empty
  // name lets the search go on.
  if (direct >= 0) return sections_[s].lines[direct].name;
  if (s != occupations_) return {};
  for (qsizetype sub : occupationSubTables_) {
    if (sub < 0) continue;
    const qsizetype line = indexes_[sub].anyCase.value(upper, -1);
    if (line >= 0 && !sections_[sub].lines[line].name.isEmpty()) {
      return sections_[sub].lines[line].name;
    }
  }
  return {};
}

void LoadCodeTables() { CodeTableCache(); }

void LoadCodeTablesFrom(const QString& path) {
  // The file is read before the lock is taken, so other threads wait only for the swap.
  auto tables = std::make_shared<const CodeTables>(CodeTables::FromFile(path));
  QMutexLocker lock(&cacheMutex());
  cacheSlot() = std::move(tables);
}

void ResetCodeTables() {
  QMutexLocker lock(&cacheMutex());
  cacheSlot().reset();
}

// The lock is held while loading, so threads that arrive together on first use read the file once.
std::shared_ptr<const CodeTables> CodeTableCache() {
  QMutexLocker lock(&cacheMutex());
  if (!cacheSlot()) {
    cacheSlot() = std::make_shared<const CodeTables>(
        CodeTables::FromFile(AppPaths::ConfigFile(QStringLiteral("Param.ini"))));
  }
  return cacheSlot();
}

QStringList FillCodeBox(const QByteArray& section) { return CodeTableCache()->Items(section); }

void FillCodeBox(const QByteArray& section, PickList& list) {
  list.items = FillCodeBox(section);
  // An earlier selection would be an index into the replaced items, so it is cleared.
  list.selected = -1;
}

bool HasCode(const QByteArray& section, const GbkString& code) {
  return CodeTableCache()->HasCode(section, code);
}

GbkString CodeText(const QByteArray& section, const GbkString& code) {
  return CodeTableCache()->CodeText(section, code);
}

}  // namespace ordal
