/*
 * Decides which column of a file feeds each entry of a kind's column map, and explains the
 * outcome. Resolve builds the whole result in two passes, explicit choices and then titles, which
 * share one list of taken columns so that no titled column serves two entries. What it could not
 * settle goes into separate lists, from which Refusal makes the message that stops an import.
 * AsChoices turns the result back into a mapping, and AddFindings reports what the heading leaves
 * unimported.
 */
#include "porting/mapped_columns.h"

#include "datafiles/column_map.h"
#include "datafiles/column_mapping.h"
#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "porting/excel_batch_rules.h"
#include "porting/heading_row.h"
#include "porting/heading_synonyms.h"
#include "records/file_kind.h"

namespace ordal {

// An entry with a negative field index is never required. For batch data the star in the display
// name decides, so a starred entry counts unless its trimmed name is the tax resident flag's
// label; for other kinds it is simply the first three entries, k 0 to 2.
bool MappedColumns::IsRequired(int kind, const FieldInfos& map, size_t k) {
  if (k >= map.size() || map[k].FieldIndex < 0) return false;
  if (kind == kBatchData)
    return map[k].DisplayName.contains(u'*') &&
           map[k].DisplayName.trimmed() != TaxResidentFlagLabel();
  return k < 3;
}

MappedColumns MappedColumns::Resolve(const ColumnMapping& mapping, int kind, const FieldInfos& map,
                                     const HeadingRow& heading) {
  MappedColumns out;
  out.columnOf.assign(map.size(), 0);
  const int columns = int(heading.titles.size());
  // Columns count from 1, so slot 0 stays unused and the list has one place more than there are
  // titles.
  std::vector<bool> taken(size_t(columns) + 1, false);
  std::vector<bool> decided(map.size(), false);
  QStringList ambiguousKeys;

  // The clerk's choices first: they win over any synonym.
  for (size_t k = 0; k < map.size(); ++k) {
    const std::optional<QString> source = mapping.SourceOf(map[k].DisplayName);
    if (!source) continue;
    // Set before the source is looked at: an entry chosen as none, or whose source is not found,
    // must not be filled by the title pass below. If it is required it still ends up in
    // missingRequired.
    decided[k] = true;
    if (source->isEmpty()) continue;
    const QString wanted = HeadingSynonyms::Normalised(*source);
    int found = 0;
    for (int c = 1; c <= columns && !found; ++c)
      if (!taken[size_t(c)] && HeadingSynonyms::Normalised(heading.titles[c - 1]) == wanted)
        found = c;
    if (!found) {
      // A title wins over column letters, so letters are tried only when no free column bears that
      // title. Letters may point past the last title: with 5 titles, column 8 is accepted, but it
      // is not marked as taken because the list ends at 5.
      const int byLetters = HeadingRow::ColumnOfLetters(*source);
      if (byLetters > 0 && (byLetters > columns || !taken[size_t(byLetters)])) found = byLetters;
    }
    if (!found) {
      out.unknownSources.append(HeadingSynonyms::FieldKey(map[k].DisplayName) + u'=' + *source);
      continue;
    }
    out.columnOf[k] = found;
    if (found <= columns) taken[size_t(found)] = true;
  }

  // Then the titles: the column's own title first; a synonym only when one column alone
  // has one, for of two amounts or two accounts the program must not pick either.
  for (size_t k = 0; k < map.size(); ++k) {
    if (decided[k] || map[k].FieldIndex == -1) continue;
    const QStringList names = HeadingSynonyms::For(kind, map[k].DisplayName);
    // Names holds the entry's own title first and its synonyms after it, all compared in
    // normalised form. If the own title occurs twice, the leftmost free column wins and the other
    // stays free for later entries or for unmatched.
    std::vector<int> own, synonyms;
    for (int c = 1; c <= columns; ++c) {
      if (taken[size_t(c)]) continue;
      const QString title = HeadingSynonyms::Normalised(heading.titles[c - 1]);
      if (title.isEmpty()) continue;
      if (title == names.value(0))
        own.push_back(c);
      else if (names.contains(title))
        synonyms.push_back(c);
    }
    if (!own.empty()) {
      out.columnOf[k] = own.front();
    } else if (synonyms.size() == 1) {
      out.columnOf[k] = synonyms.front();
    } else if (synonyms.size() > 1) {
      QStringList titles;
      for (int c : synonyms)
        titles << QStringLiteral("\"%1\"").arg(heading.titles[c - 1].trimmed());
      ambiguousKeys.append(HeadingSynonyms::FieldKey(map[k].DisplayName));
      out.ambiguous.append(
          QStringLiteral("%1（%2）")
              .arg(HeadingSynonyms::FieldKey(map[k].DisplayName), titles.join(u'、')));
    }
    // Entries are served in map order, so a column taken here is no longer a candidate for the
    // entries after it.
    if (out.columnOf[k]) taken[size_t(out.columnOf[k])] = true;
  }

  // An ambiguous entry has no column either, but it is already named in its own list; leaving it
  // out here keeps Refusal from naming the same field twice.
  for (size_t k = 0; k < map.size(); ++k) {
    const QString key = HeadingSynonyms::FieldKey(map[k].DisplayName);
    if (!out.columnOf[k] && IsRequired(kind, map, k) && !ambiguousKeys.contains(key))
      out.missingRequired.append(key);
  }
  // Columns with a blank title are passed over, so their content brings no finding.
  for (int c = 1; c <= columns; ++c)
    if (!taken[size_t(c)] && !heading.titles[c - 1].trimmed().isEmpty())
      out.unmatched.push_back({c, heading.titles[c - 1].trimmed()});
  return out;
}

QString MappedColumns::Refusal() const {
  QStringList parts;
  if (!unknownSources.isEmpty())
    parts << QStringLiteral("文件的标题行中没有指定的栏目：%1").arg(unknownSources.join(u'、'));
  if (!ambiguous.isEmpty())
    parts << QStringLiteral("文件中有多个栏目可能对应同一字段：%1，请指定该字段对应的栏目")
                 .arg(ambiguous.join(u'、'));
  if (!missingRequired.isEmpty())
    parts << QStringLiteral("必填的字段在文件中没有对应的栏目：%1，请指定这些字段对应的栏目")
                 .arg(missingRequired.join(u'、'));
  return parts.join(QStringLiteral("；"));
}

ColumnMapping MappedColumns::AsChoices(const FieldInfos& map, const HeadingRow& heading,
                                       int givenHeadingRow) const {
  ColumnMapping m = ColumnMapping::ByTitle();
  m.headingRow = givenHeadingRow;
  // An entry without a column is stored with an empty source, which Resolve reads as a decision
  // for none, so a synonym cannot claim it later. A column with a blank title, or one past the
  // titles, is stored by its letters: column 3 becomes C.
  for (size_t k = 0; k < map.size() && k < columnOf.size(); ++k) {
    if (map[k].FieldIndex == -1) continue;
    const int c = columnOf[k];
    QString source;
    if (c > 0) {
      source = c <= heading.titles.size() ? heading.titles[c - 1].trimmed() : QString();
      if (source.isEmpty()) source = HeadingRow::ColumnLetters(c);
    }
    m.Choose(map[k].DisplayName, source);
  }
  return m;
}

// Entries without a column do not break the order, but those found must stand at startCol + k:
// with startCol 2, entry 3 has to be in column 5.
bool MappedColumns::IsFixedOrder(int startCol) const {
  if (!unmatched.empty() || !missingRequired.isEmpty() || !unknownSources.isEmpty() ||
      !ambiguous.isEmpty())
    return false;
  for (size_t k = 0; k < columnOf.size(); ++k)
    if (columnOf[k] != 0 && columnOf[k] != startCol + int(k)) return false;
  return true;
}

void MappedColumns::AddFindings(const HeadingRow& heading,
                                const std::vector<QStringList>& rowsAbove, bool excel,
                                ImportReport& report) const {
  auto place = [&](int row, int column) {
    return excel ? ExcelCellName(row, column)
                 : QStringLiteral("%1第%2栏").arg(LinePlace(row)).arg(column);
  };
  // The index becomes the row number by adding 1, so rowsAbove must begin with the file's first
  // row. Blank rows are skipped without a finding but still count in the numbering.
  for (size_t i = 0; i < rowsAbove.size(); ++i) {
    bool any = false;
    for (const QString& cell : rowsAbove[i]) any = any || !cell.trimmed().isEmpty();
    if (!any) continue;
    const int row = int(i) + 1;
    report.AddLeftOut(SourcePlace{LinePlace(row), row, QString(), QString()},
                      QStringLiteral("标题行上方的内容，不是记录，未导入"));
  }
  report.AddLeftOut(SourcePlace{LinePlace(heading.row), heading.row, QString(), QString()},
                    QStringLiteral("标题行"));
  for (const Unmatched& u : unmatched) {
    report.AddWarning(SourcePlace{place(heading.row, u.column), heading.row, u.title, QString()},
                      u.title, QString(),
                      QStringLiteral("栏目\"%1\"（%2列）没有对应的字段，该栏的内容未导入")
                          .arg(u.title, HeadingRow::ColumnLetters(u.column)));
  }
}

}  // namespace ordal
