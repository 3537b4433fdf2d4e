/*
 * Turns an import profile into text and back, and tells whether it suits a file's heading row.
 * ToText and FromText must agree on section marks and keys: first name, document and heading row,
 * then one field=source line for each column chosen. FromText gives a whole profile or none,
 * stopping at the first line it cannot take. TitlesFound and Matches look only at sources that are
 * titles and leave out those that are column letters.
 */
#include "porting/import_profile.h"

#include <QStringList>

#include "porting/heading_row.h"
#include "porting/heading_synonyms.h"
#include "records/file_kind.h"

namespace ordal {

namespace {

const char kProfileSection[] = "[导入方案]";
const char kColumnSection[] = "[栏目]";

// The documents a profile imports into, as its 单据 line names them.
struct KindName {
  int kind;
  const char* word;
};
// Read in both directions by KindWord and KindOfWord, so a word changed here no longer reads
// profiles saved with the old one.
const KindName kKindWords[] = {
    {kPayrollData, "代发"}, {kWithholdingData, "代扣"}, {kBatchData, "批量开户"}};

// Only capitals count as column letters, though ColumnOfLetters takes both cases: "AA" is column
// 27, "aa" is a title.
bool isLetters(const QString& source) {
  return HeadingRow::ColumnOfLetters(source) > 0 && source.trimmed() == source.trimmed().toUpper();
}

}  // namespace

// A kind outside the table gives an empty word, which FromText refuses.
QString ImportProfile::KindWord(int kind) {
  for (const KindName& k : kKindWords)
    if (k.kind == kind) return QString::fromUtf8(k.word);
  return QString();
}

int ImportProfile::KindOfWord(const QString& word) {
  for (const KindName& k : kKindWords)
    if (QString::fromUtf8(k.word) == word.trimmed()) return k.kind;
  return -1;
}

QByteArray ImportProfile::ToText() const {
  QStringList lines;
  lines << QString::fromUtf8(kProfileSection) << QStringLiteral("名称=") + name
        << QStringLiteral("单据=") + KindWord(kind)
        << QStringLiteral("标题行=") + (mapping.headingRow > 0 ? QString::number(mapping.headingRow)
                                                               : QStringLiteral("自动"))
        << QString::fromUtf8(kColumnSection);
  for (const ColumnMapping::Choice& c : mapping.Choices()) lines << c.field + u'=' + c.source;
  return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

std::optional<ImportProfile> ImportProfile::FromText(const QByteArray& bytes, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<ImportProfile> {
    if (error) *error = why;
    return std::nullopt;
  };
  QByteArray data = bytes;
  // The byte order mark that ToText writes is optional here, so files saved without it are read
  // too.
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  const QString text = QString::fromUtf8(data);
  // Decoding puts this character in place of invalid bytes, so finding it shows a file in another
  // encoding, such as GBK.
  if (text.contains(QChar::ReplacementCharacter))
    return fail(QStringLiteral("导入方案文件不是UTF-8编码的文字"));

  ImportProfile profile;
  bool kindSeen = false;
  enum class Section { None, Profile, Columns } section = Section::None;
  int lineNo = 0;
  for (QString line : text.split(u'\n')) {
    ++lineNo;
    // Also removes the carriage return left by splitting at line feeds, so both kinds of line end
    // work.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
    if (line == QString::fromUtf8(kProfileSection)) {
      section = Section::Profile;
      continue;
    }
    if (line == QString::fromUtf8(kColumnSection)) {
      section = Section::Columns;
      continue;
    }
    // Only the first equals sign separates, so a source may hold one itself: 金额=a=b gives the
    // source a=b.
    const qsizetype eq = line.indexOf(u'=');
    // Refuses a line without an equals sign, one with nothing before it, and any pair that stands
    // before the first section mark.
    if (eq <= 0 || section == Section::None)
      return fail(QStringLiteral("导入方案文件第%1行无法识别：%2").arg(lineNo).arg(line));
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (section == Section::Columns) {
      if (profile.mapping.SourceOf(key))
        return fail(QStringLiteral("导入方案文件第%1行重复指定了字段\"%2\"").arg(lineNo).arg(key));
      profile.mapping.Choose(key, value);
    } else if (key == QStringLiteral("名称")) {
      // A repeated name, document or heading row is no error, unlike a repeated field: the last
      // one stands.
      profile.name = value;
    } else if (key == QStringLiteral("单据")) {
      profile.kind = KindOfWord(value);
      if (profile.kind < 0)
        return fail(
            QStringLiteral("导入方案文件第%1行的单据\"%2\"无法识别，应为代发、代扣或批量开户")
                .arg(lineNo)
                .arg(value));
      kindSeen = true;
    } else if (key == QStringLiteral("标题行")) {
      bool ok = false;
      const int row = value.toInt(&ok);
      if (value == QStringLiteral("自动")) {
        // Automatic search must be written as the word; a plain 0 is refused below.
        profile.mapping.headingRow = 0;
      } else if (ok && row >= 1 && row <= HeadingRow::kSearchedRows) {
        profile.mapping.headingRow = row;
      } else {
        // The text spells out the limit of 10, so it must change together with kSearchedRows.
        return fail(QStringLiteral("导入方案文件第%1行的标题行\"%2\"应为自动或1到10的数字")
                        .arg(lineNo)
                        .arg(value));
      }
    } else {
      return fail(QStringLiteral("导入方案文件第%1行无法识别：%2").arg(lineNo).arg(line));
    }
  }
  if (profile.name.isEmpty()) return fail(QStringLiteral("导入方案文件中没有名称"));
  // The heading row may be missing and then keeps its default, but name and document must be
  // given.
  if (!kindSeen) return fail(QStringLiteral("导入方案文件中没有单据类别"));
  return profile;
}

int ImportProfile::TitlesFound(const HeadingRow& heading) const {
  int found = 0;
  for (const ColumnMapping::Choice& c : mapping.Choices()) {
    if (c.source.isEmpty() || isLetters(c.source)) continue;
    // Synonyms do not count here: a profile made for 姓名 does not find 户名.
    const QString wanted = HeadingSynonyms::Normalised(c.source);
    for (const QString& title : heading.titles) {
      if (HeadingSynonyms::Normalised(title) == wanted) {
        ++found;
        // Stops at the first equal title, so a title repeated in the file cannot raise the count
        // above the number of choices.
        break;
      }
    }
  }
  return found;
}

bool ImportProfile::Matches(const HeadingRow& heading) const {
  int titles = 0;
  for (const ColumnMapping::Choice& c : mapping.Choices())
    if (!c.source.isEmpty() && !isLetters(c.source)) ++titles;
  // Without the first test a profile made only of column letters would match every file, as 0
  // equals 0. The choices counted above must be picked by the same condition as in TitlesFound.
  return titles > 0 && TitlesFound(heading) == titles;
}

}  // namespace ordal
