/*
 * Judges batch import sheets: CheckBatchHeaders tells from the headings which template layout a
 * sheet has, BatchRowRules::Check tests one entry of a row and gives the message of the first rule
 * it breaks, and IdentityWarning compares an identity number with the stated gender. Check takes
 * the current and earlier entries from the row's values but looks up later ones in the sheet
 * itself, by running column or by the list given to UseColumns.
 */
#include "porting/excel_batch_rules.h"

#include "datafiles/column_map.h"
#include "records/value_checks.h"
#include "text/gbk.h"

namespace ordal {

namespace {

QString trimmed(const std::optional<QString>& value) {
  return value ? TrimText(*value) : QString();
}

// The tax resident flag as the rules read it, and as the import stores it: "Y:是",
// "Y：是", "y" and the grid's "是" count as Y ("否" as N).
QString flagOf(const std::optional<QString>& value) {
  QString flag = trimmed(value);
  qsizetype colon = flag.indexOf(QLatin1Char(':'));
  if (colon < 0) colon = flag.indexOf(QChar(u'：'));
  // Keeps the part before the colon, so "y：是" becomes "y" and then Y; a colon in first place does
  // not split.
  if (colon > 0) flag = TrimText(flag.left(colon));
  if (flag == QStringLiteral("是")) return QStringLiteral("Y");
  if (flag == QStringLiteral("否")) return QStringLiteral("N");
  return flag.toUpper();
}

}  // namespace

QString TaxResidentFlagLabel() { return QStringLiteral("是否为其他国家（地区）税收居民*"); }
QString TaxCountryLabel() { return QStringLiteral("税收居民国（地区）"); }

QString BatchTemplateMismatchMessage() {
  return QStringLiteral(
      "导入文件的格式与指定模板格式不一致，请通过\"下载导入文件模板\"栏位下载最新的导入文件格式进行"
      "编辑。");
}

BatchSheetLayout CheckBatchHeaders(const ExcelSheet& sheet, int startCol, const FieldInfos& map) {
  auto header = [&](int offset) { return trimmed(sheet.CellText(1, startCol + offset)); };
  // Tested before the map is looked at: a fifteenth heading with a blank sixteenth marks the short
  // layout by itself.
  if (!header(14).isEmpty() && header(15).isEmpty()) return BatchSheetLayout::Short;
  if (map.size() < size_t(kBatchTemplateColumns)) return BatchSheetLayout::Mismatch;
  for (int k = 0; k < kBatchTemplateColumns; ++k) {
    const QString text = header(k);
    // The heading may be just a part of the display name, so one lacking the trailing asterisk
    // passes; a blank one would be contained in any name and is refused separately.
    if (text.isEmpty() || !TrimText(map[size_t(k)].DisplayName).contains(text))
      return BatchSheetLayout::Mismatch;
  }
  return BatchSheetLayout::Full;
}

BatchRowRules::BatchRowRules(const ExcelSheet& sheet, const FieldInfos& map, int startCol)
    : sheet_(sheet), map_(map), startCol_(startCol) {}

QString BatchRowRules::label(int k) const {
  return k >= 0 && size_t(k) < map_.size() ? TrimText(map_[size_t(k)].DisplayName) : QString();
}

// Switches from consecutive columns to an explicit list with one sheet column per map entry, where
// 0 or a missing place means no such column.
void BatchRowRules::UseColumns(std::vector<int> columnOf, int headingRow) {
  columnOf_ = std::move(columnOf);
  headingRow_ = headingRow;
}

QString BatchRowRules::cellTrimmed(int row, int entry, int skipped) const {
  if (!columnOf_.empty()) {
    const int column = size_t(entry) < columnOf_.size() ? columnOf_[size_t(entry)] : 0;
    return column > 0 ? trimmed(sheet_.CellText(row, column)) : QString();
  }
  // Skipped entries have no column, so later ones move left: start column 1, entry 20 and 2
  // skipped give column 19.
  return trimmed(sheet_.CellText(row, startCol_ + entry - skipped));
}

std::optional<QString> BatchRowRules::Check(int row, int k, const RowValues& values,
                                            int skipped) const {
  const QString entryLabel = label(k);
  const QString value = trimmed(values[size_t(k)]);

  if ((entryLabel.contains(QLatin1Char('*')) && value.isEmpty()) ||
      (entryLabel == QStringLiteral("证件到期日期*") && value == QLatin1String("0"))) {
    const QString header = columnOf_.empty()
                               ? trimmed(sheet_.CellText(1, startCol_ + k - skipped))
                               : trimmed(sheet_.CellText(headingRow_, columnOf_[size_t(k)]));
    return QStringLiteral("第%1行的必填项'%2'为空，请补充，并检查所有带*号的必填项是否已填写。")
        .arg(row)
        .arg(header);
  }

  if (entryLabel == TaxResidentFlagLabel()) {
    const bool resident = flagOf(values[size_t(k)]) == QLatin1String("Y");
    // Each of these entries must be filled for Y and blank otherwise. Offset 2 is the taxpayer
    // number and 11 its reason, which the next branch judges when the number's turn comes; offset
    // 8 is not tested.
    for (int offset : {1, 3, 4, 5, 6, 7, 9, 10}) {
      const int entry = k + offset;
      if (size_t(entry) >= map_.size()) break;
      const bool filled = !cellTrimmed(row, entry, skipped).isEmpty();
      if (resident && !filled)
        return QStringLiteral(
                   "第%1行\"是否为其他国家（地区）税收居民\"为\"是\"时须填写%2；请同时检查所有带*"
                   "号的必填项是否已填写。")
            .arg(row)
            .arg(label(entry));
      if (!resident && filled)
        return QStringLiteral("第%1行\"是否为其他国家（地区）税收居民\"为\"否\"时无须填写%2。")
            .arg(row)
            .arg(label(entry));
    }
  } else if (entryLabel == QStringLiteral("纳税人识别号")) {
    // Counting back 2 reaches the flag, ahead 9 the reason. For a Y exactly one of number and
    // reason must be filled; for other flags neither is tested.
    if (k >= 2 && flagOf(values[size_t(k - 2)]) == QLatin1String("Y") &&
        size_t(k) + 9 < map_.size()) {
      const bool reasonFilled = !cellTrimmed(row, k + 9, skipped).isEmpty();
      if (value.isEmpty() && !reasonFilled)
        return QStringLiteral(
                   "第%1行\"纳税人识别号\"为空时须填写未取得纳税人识别号的原因；请同时检查所有带*"
                   "号的必填项是否已填写。")
            .arg(row);
      if (!value.isEmpty() && reasonFilled)
        return QStringLiteral("第%1行\"纳税人识别号\"已填写时，无须填写未取得纳税人识别号的原因。")
            .arg(row);
    }
  } else if (entryLabel == QStringLiteral("电子邮件地址") && !value.isEmpty()) {
    // An address GBK cannot hold is none of the placeholders; storing it reports it.
    const std::optional<GbkString> gbk = TryToGbk(value);
    if (gbk && !IsAcceptedEmail(*gbk))
      return QStringLiteral("第%1行\"电子邮件地址\"内容非法，请修正。").arg(row);
  }
  return std::nullopt;
}

std::optional<QString> IdentityWarning(int row, const QByteArray& country, const QByteArray& type,
                                       const QByteArray& idNumber, const QByteArray& gender) {
  const QByteArray cardType = UpperAscii(TrimText(type));
  if (UpperAscii(TrimText(country)) != "CHN" || (cardType != "P01" && cardType != "P03"))
    return std::nullopt;
  const QByteArray id = TrimText(idNumber);
  if (id.size() != 15 && id.size() != 18)
    return QStringLiteral("第%1行证件号码位数不正确，身份证号码位数为15或18位！").arg(row);
  // The digit is the last of 15 or the 17th of 18, odd for M and even for F: a 17th digit of 3
  // expects M. A non-digit counts as 0 and so expects F.
  const char digit = id.size() == 15 ? id[14] : id[16];
  const int genderDigit = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  const QByteArray expected = genderDigit % 2 == 1 ? "M" : "F";
  if (UpperAscii(TrimText(gender)) != expected)
    return QStringLiteral("第%1行身份证号码与客户性别不符！").arg(row);
  return std::nullopt;
}

}  // namespace ordal
