/*
 * Collects the values of one record in memory and writes them to the staging table only when the
 * record is complete. The caller runs Begin, then any of the value and finding methods, then End,
 * once for each record. Failures do not stop the record: they set failed_ or leftOut_, so the
 * remaining values are still checked and reported, and End turns either flag into a refusal. Those
 * flags, the values and the place start afresh in Begin, while the count and the amount run on
 * over the whole import.
 */
#include "porting/staged_rows.h"

#include <algorithm>

#include "feedback/source_place.h"
#include "porting/source_value.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// How GBK bytes stand: whole characters, a lead byte cut off at the end, or bytes that are no
// GBK text at all.
enum class GbkShape { Whole, CutAtEnd, Broken };

// Walks character by character from the start, since a trail byte may lie in the ASCII range and
// cannot be judged alone. B0 A1 B0 is one whole character and then a lead byte with nothing after
// it, hence CutAtEnd; B0 20 is Broken, as 20 is below 0x40.
GbkShape shapeOf(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (!IsGbkLeadByte(b)) return GbkShape::Broken;
    if (i + 1 == n) return GbkShape::CutAtEnd;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return GbkShape::Broken;
    i += 2;
  }
  return GbkShape::Whole;
}

QString quoted(const QString& column, const QString& value) {
  return QStringLiteral("%1 \"%2\"").arg(column, ShortValue(value));
}

}  // namespace

StagedRows::StagedRows(int documentKind, RecordTable& staging, ImportReport& report)
    : table_(staging), report_(report), rules_(documentKind, staging) {
  rules_.SetZeroAmountLeftOut(false);
  SetRequired({"xEacNam", "xEacNbr", "xTrxAmt"});
}

void StagedRows::SetRequired(const QList<QByteArray>& fields) {
  // Replaces the earlier list, so a format that calls this must name the default fields again if
  // it still needs them.
  required_.clear();
  for (const QByteArray& name : fields) required_.push_back(fieldOf(name.constData()));
}

int StagedRows::fieldOf(const char* name) const {
  const int field = table_.FieldIndex(name);
  // The staging table has the document's layout; a field it lacks is a caller's error.
  if (field < 0) throw OrdalError(UnknownErrorText());
  return field;
}

QString StagedRows::TitleOf(const char* field) const {
  QString title = table_.Field(fieldOf(field)).title;
  while (title.endsWith(u'*')) title.chop(1);
  return title;
}

SourcePlace StagedRows::At(const QString& column) const {
  SourcePlace where = place_;
  where.column = column;
  return where;
}

// Must come before the first value of each record; without it the values and flags of the previous
// record would count for this one. The column is cleared because At fills it in per finding.
void StagedRows::Begin(const SourcePlace& place) {
  place_ = place;
  place_.column.clear();
  values_.clear();
  failed_ = false;
  leftOut_ = false;
}

void StagedRows::Take(const char* field, const SourceValue& value, const QString& column) {
  const int index = fieldOf(field);
  const QString title = column.isEmpty() ? TitleOf(field) : column;
  ConvertedValue converted = rules_.Convert(index, value, At(title), report_);
  if (converted.leftOut) leftOut_ = true;
  if (!converted.ok) failed_ = true;
  // A refused value is kept as well, which lets End tell a refused field from one that was never
  // given.
  values_.push_back({index, std::move(converted)});
}

void StagedRows::TakeText(const char* field, const QByteArray& bytes, const QString& column) {
  const QString title = column.isEmpty() ? TitleOf(field) : column;
  QByteArray text = TrimText(bytes);
  const GbkShape shape = shapeOf(text);
  // The cut can only be the last byte, so dropping one byte leaves whole characters.
  if (shape == GbkShape::CutAtEnd) text.chop(1);
  const QString decoded = FromGbk(text);
  // GBK has no form of U+FFFD: where the decoder gives one, the bytes were no GBK text.
  if (shape == GbkShape::Broken || decoded.contains(QChar(0xFFFD))) {
    const QString shown = FromGbk(TrimText(bytes));
    // Refuse rather than Error, so that End does not also report a required field as empty.
    Refuse(field, title, shown,
           quoted(title, shown) + QStringLiteral(" 含有不是GBK编码的字节，不能导入"));
    return;
  }
  if (shape == GbkShape::CutAtEnd) {
    const QString before = FromGbk(TrimText(bytes));
    Warning(title, before, decoded,
            quoted(title, before) +
                QStringLiteral("：末尾只有半个汉字（原文件按字节截断），已去掉，改为 \"%1\"")
                    .arg(ShortValue(decoded)));
  }
  Take(field, SourceValue::OfText(decoded), title);
}

// Works on values already taken in this record, so the source field has to come first. A source
// that is missing or refused is passed over without a finding.
void StagedRows::Copy(const char* from, const char* to) {
  const int source = fieldOf(from);
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [source](const Value& v) { return v.field == source; });
  if (found == values_.end() || !found->converted.ok) return;
  const ConvertedValue copy = found->converted;
  const int target = fieldOf(to);
  // Both sizes are in bytes: three Chinese characters take 6 and are refused by a field of 4.
  if (copy.text.size() > table_.Field(target).size) {
    const QString title = TitleOf(to), shown = FromGbk(copy.text);
    Error(title, shown,
          quoted(title, shown) +
              QStringLiteral(" 长度为%1字节，超过该栏的%2字节（一个汉字占2字节），不能截断")
                  .arg(copy.text.size())
                  .arg(table_.Field(target).size));
    return;
  }
  values_.push_back({target, copy});
}

// Goes past the value rules and fills the text only, so it suits text fields; End stores a
// currency field from amount instead. An empty value counts as null and does not satisfy a
// required field.
void StagedRows::Put(const char* field, const QByteArray& value) {
  ConvertedValue converted;
  converted.ok = true;
  converted.isNull = value.isEmpty();
  converted.text = value;
  values_.push_back({fieldOf(field), std::move(converted)});
}

void StagedRows::Error(const QString& column, const QString& value, const QString& message) {
  report_.AddError(At(column), value, message);
  failed_ = true;
}

void StagedRows::Refuse(const char* field, const QString& column, const QString& value,
                        const QString& message) {
  Error(column, value, message);
  values_.push_back({fieldOf(field), ConvertedValue()});
}

void StagedRows::Warning(const QString& column, const QString& before, const QString& after,
                         const QString& message) {
  report_.AddWarning(At(column), before, after, message);
}

void StagedRows::LeftOut(const QString& message) {
  report_.AddLeftOut(place_, message);
  leftOut_ = true;
}

// Checks the required fields first, then appends, fills, has the whole record checked and posts
// it. The count and amount change only after Post.
bool StagedRows::End() {
  // A record of which nothing could be read has the format's own finding; the required
  // values would only repeat it.
  const bool nothingRead = values_.empty() && failed_;
  for (const int field : required_) {
    if (nothingRead) break;
    const auto found = std::find_if(values_.begin(), values_.end(),
                                    [field](const Value& v) { return v.field == field; });
    // A value refused already has its finding.
    if (found != values_.end() && !found->converted.ok) continue;
    if (found != values_.end() && !found->converted.isNull) continue;
    // A record that a filter leaves out owes no required values, so their absence is no error.
    if (leftOut_) continue;
    QString title = table_.Field(field).title;
    while (title.endsWith(u'*')) title.chop(1);
    Error(title, QString(), QStringLiteral("%1为空，该记录不能导入.").arg(title));
  }
  // Nothing has been appended yet, so there is no pending record to cancel.
  if (failed_ || leftOut_) return false;

  table_.Append();
  Currency amount;
  for (const Value& v : values_) {
    if (v.converted.isNull) continue;
    if (table_.Field(v.field).type == FieldType::Currency) {
      table_.SetAsCurrency(v.field, v.converted.amount);
      // Summed apart from amount_, so a record cancelled below adds nothing. Currency values of
      // 100.00 and 5.00 in one record make 105.00.
      amount = CheckedSum(amount, v.converted.amount);
    } else {
      table_.SetAsText(v.field, v.converted.text);
    }
  }
  // Rules that span several fields need the filled record, so this runs between Append and Post;
  // on refusal Cancel drops the pending record.
  if (!rules_.CheckRecord(table_, place_, report_)) {
    table_.Cancel();
    return false;
  }
  table_.Post();
  amount_ = CheckedSum(amount_, amount);
  ++taken_;
  return true;
}

}  // namespace ordal
