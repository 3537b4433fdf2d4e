#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "records/param_ini.h"
#include "records/pick_list.h"

namespace ordal {

// The code tables of Param.ini. Section names are compared without regard to case. Codes
// and names are GBK byte strings, as the records that hold the codes; only the pick-list
// items, which a person sees, are decoded to Unicode.
class CodeTables {
 public:
  CodeTables() = default;
  explicit CodeTables(QList<CodeSection> sections);
  // The tables of a Param.ini file; empty when the file is missing or cannot be read.
  static CodeTables FromFile(const QString& path);

  const QList<CodeSection>& Sections() const { return sections_; }
  const CodeSection* Section(const QByteArray& name) const;

  // One item per line, in order: code + " : " + name.
  QStringList Items(const QByteArray& section) const;
  // A line whose code equals the given code exactly.
  bool HasCode(const QByteArray& section, const GbkString& code) const;
  // The name of the code (compared without regard to case); empty when the section or the
  // code is missing. In "CIVCTCOD" a code not found directly is looked up in the sub-tables
  // "CIVCTCOD_" + category, the categories taken in order.
  GbkString CodeText(const QByteArray& section, const GbkString& code) const;

 private:
  struct Index {
    QHash<QByteArray, qsizetype> exact;    // code -> first line
    QHash<QByteArray, qsizetype> anyCase;  // upper-cased code -> first line
  };
  qsizetype SectionIndex(const QByteArray& name) const;

  QList<CodeSection> sections_;
  QList<Index> indexes_;
  QHash<QByteArray, qsizetype> byName_;   // upper-cased name -> section
  qsizetype occupations_ = -1;            // "CIVCTCOD"
  QList<qsizetype> occupationSubTables_;  // per category in order; -1 when it has none
};

// The process-wide cache, read once from AppPaths::ConfigFile("Param.ini") on first use and
// kept for the run (a missing file gives empty tables until the end of the run).
void LoadCodeTables();
// Replaces the cache with the tables of the given file (tests, --config-dir runs).
void LoadCodeTablesFrom(const QString& path);
// Forgets the cache; the next use reads Param.ini again (tests that switch folders).
void ResetCodeTables();
// The cache, loaded if need be. Safe to keep while another thread resets it.
std::shared_ptr<const CodeTables> CodeTableCache();

// The operations on the cache; each loads it first.
QStringList FillCodeBox(const QByteArray& section);
void FillCodeBox(const QByteArray& section, PickList& list);
bool HasCode(const QByteArray& section, const GbkString& code);
GbkString CodeText(const QByteArray& section, const GbkString& code);

}  // namespace ordal
