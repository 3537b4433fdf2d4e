#include "porting/text_record_import.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

#include "datafiles/column_map.h"
#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "porting/source_value.h"
#include "porting/text_decoding.h"
#include "porting/text_records.h"
#include "records/record_table.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/plain_gbk_pairs.h"

namespace ordal {

namespace {

QString quoted(const QString& column, const QString& value) {
  return QStringLiteral("%1 \"%2\"").arg(column, ShortValue(value));
}

// Blank as NormaliseBlanks sees it, without making a copy of every value.
bool isBlank(const TextValue* value) {
  if (!value) return true;
  for (const QChar c : value->text)
    if (c.unicode() > 32 && !c.isSpace()) return false;
  return true;
}

// A title as the heading line of an export holds it: blanks as usual, the star of a required
// item optional.
QString headingForm(const QString& title) {
  QString t = NormaliseBlanks(title);
  while (t.endsWith(u'*') || t.endsWith(u'＊')) t.chop(1);
  return t;
}

SourcePlace linePlace(int line) { return SourcePlace{LinePlace(line), line, QString(), QString()}; }

SourcePlace at(const SourcePlace& line, const QString& column) {
  SourcePlace where = line;
  where.column = column;
  return where;
}

}  // namespace

TextRecordImport::TextRecordImport(int fileKind, RecordTable& table, const FieldInfos& columns,
                                   Fields fields, bool requireFirstThree, const DecodedText& text,
                                   QChar separator, ImportReport& report)
    : table_(table),
      fields_(fields),
      text_(text),
      separator_(separator),
      report_(report),
      rules_(fileKind, table),
      decoder_("GBK", QStringConverter::Flag::Stateless) {
  // A column whose field the table lacks was written as nothing, so it takes nothing.
  for (const FieldInfo& column : columns)
    if (column.FieldIndex != -1)
      columns_.push_back(
          {column.FieldIndex, column.DisplayName,
           column.FieldIndex >= 0 && table.Field(column.FieldIndex).type == FieldType::Currency});
  required_ = requireFirstThree ? std::min<size_t>(3, columns_.size()) : 0;
  if (separator.unicode() < 0x80) plainSeparator_ = separator.unicode();
  plain_.resize(columns_.size());
  scratch_.resize(columns_.size());
  if (const auto& other = text.otherReading) {
    // Bytes that read as UTF-8 and as GBK alike: the guess is shown, never taken in silence.
    report_.AddWarning(linePlace(other->line), other->asGbk, other->asRead,
                       QStringLiteral("文件按UTF-8编码读取，本行读作 \"%1\"；若文件是GBK编码，"
                                      "本行应为 \"%2\"，请核对文件的编码")
                           .arg(ShortValue(other->asRead), ShortValue(other->asGbk)));
  }
}

// The values of an export's heading line: the titles in order, at least two of them,
// perhaps not all.
bool TextRecordImport::isHeading(const TextRecord& record) const {
  qsizetype count = record.values.size();
  while (count > 0 && isBlank(&record.values[count - 1])) --count;
  if (count < 2 || count > qsizetype(columns_.size())) return false;
  for (qsizetype k = 0; k < count; ++k) {
    if (headingForm(record.values[k].text) != headingForm(columns_[size_t(k)].title)) return false;
  }
  return true;
}

bool TextRecordImport::Take(const TextRecord& record) { return Take(record, text_); }

bool TextRecordImport::Take(const TextRecord& record, const DecodedText& text) {
  const SourcePlace line = linePlace(record.line);
  const QList<TextValue>& values = record.values;
  if (std::all_of(values.begin(), values.end(), [](const TextValue& v) { return isBlank(&v); })) {
    report_.AddLeftOut(line, QStringLiteral("空行"));
    return false;
  }
  if (record.line == 1 && isHeading(record)) {
    report_.AddLeftOut(line, QStringLiteral("标题行"));
    return false;
  }
  if (!record.fault.isEmpty()) {
    const QString column = size_t(record.faultValue) < columns_.size()
                               ? columns_[size_t(record.faultValue)].title
                               : QString();
    const QString value = values[record.faultValue].text;
    report_.AddError(at(line, column), value,
                     (column.isEmpty() ? QStringLiteral("\"%1\"").arg(ShortValue(value))
                                       : quoted(column, value)) +
                         QLatin1Char(' ') + record.fault);
    return false;
  }

  const size_t n = columns_.size();
  const auto valueAt = [&](size_t k) -> const TextValue* {
    return k < size_t(values.size()) ? &values[qsizetype(k)] : nullptr;
  };
  QStringList missing;
  for (size_t k = 0; k < required_; ++k)
    if (isBlank(valueAt(k))) missing.append(columns_[k].title);
  if (!missing.isEmpty()) {
    QString message = missing.join(u'、') + QStringLiteral("为空，该行不导入");
    // A line that holds everything in one value was most likely split at the wrong sign.
    if (values.size() == 1) {
      for (const QChar other : {QChar(u'\t'), QChar(u','), QChar(u';'), QChar(u'|')}) {
        if (other != separator_ && values[0].text.contains(other)) {
          message += QStringLiteral("（该行含有%1，请检查选择的分隔符）")
                         .arg(other == u'\t' ? QStringLiteral("TAB")
                                             : QStringLiteral("\"%1\"").arg(other));
          break;
        }
      }
    }
    report_.AddLeftOut(at(line, missing.first()), message);
    return false;
  }

  // Values after the last column have nowhere to go: said, not dropped in silence.
  QStringList extra;
  for (qsizetype k = qsizetype(n); k < values.size(); ++k) extra.append(values[k].text);
  while (!extra.isEmpty() && NormaliseBlanks(extra.last()).isEmpty()) extra.removeLast();
  if (!extra.isEmpty()) {
    const QString shown = extra.join(separator_);
    report_.AddWarning(
        line, shown, QString(),
        QStringLiteral("\"%1\" 在最后一栏之后，没有对应的栏目，未导入").arg(ShortValue(shown)));
  }

  std::vector<ConvertedValue> converted(n);
  bool refused = false;
  for (size_t k = 0; k < n; ++k) {
    const Column& column = columns_[k];
    const TextValue* value = valueAt(k);
    if (column.field < 0 || isBlank(value)) {
      converted[k].ok = true;
      converted[k].isNull = true;
      continue;
    }
    const SourcePlace where = at(line, column.title);
    if (const DecodedText::Undecodable* bad = text.UndecodableIn(value->from, value->to)) {
      report_.AddError(
          where, value->text,
          quoted(column.title, value->text) +
              QStringLiteral(" 中有无法识别的字节 %1（文件按%2编码读取），请检查文件的编码")
                  .arg(QString::fromLatin1(bad->bytes.toHex(' ').toUpper()),
                       TextEncodingName(text.encoding)));
      refused = true;
      continue;
    }
    converted[k] = rules_.Convert(column.field, SourceValue::OfText(value->text), where, report_);
    refused = refused || !converted[k].ok;
  }
  if (refused) return false;
  // A required value the rules turned into nothing (an account of blanks and dashes).
  for (size_t k = 0; k < required_; ++k) {
    if (!converted[k].isNull) continue;
    report_.AddLeftOut(at(line, columns_[k].title), quoted(columns_[k].title, valueAt(k)->text) +
                                                        QStringLiteral(" 为空，该行不导入"));
    return false;
  }

  return appendRecord(record.line, [&] {
    for (size_t k = 0; k < n; ++k) {
      const int field = columns_[k].field;
      if (field < 0 || converted[k].isNull) continue;
      if (table_.Field(field).type == FieldType::Currency)
        table_.SetAsCurrency(field, converted[k].amount);
      else
        table_.SetAsText(field, converted[k].text);
    }
  });
}

bool TextRecordImport::TakeGbkLine(int line, QByteArrayView bytes) {
  if (convertPlain(line, bytes)) {
    return appendRecord(line, [&] {
      for (size_t k = 0; k < columns_.size(); ++k) {
        const std::optional<ImportValueRules::PlainValue>& value = plain_[k];
        if (!value) continue;
        const int field = columns_[k].field;
        if (columns_[k].currency) {
          table_.SetAsCurrency(field, value->amount);
          continue;
        }
        // The buffer is the column's own again once the record is posted: no allocation.
        QByteArray& buffer = scratch_[k];
        buffer.resize(value->text.size());
        std::memcpy(buffer.data(), value->text.data(), size_t(value->text.size()));
        table_.SetAsText(field, buffer);
      }
    });
  }
  const DecodedText decoded = DecodeGbkText(bytes, decoder_);
  TextRecords records(decoded.text, separator_, TextRecords::Quoting::Plain);
  TextRecord record = records.AtEnd() ? TextRecord() : records.Next();
  record.line = line;
  return Take(record, decoded);
}

bool TextRecordImport::convertPlain(int line, QByteArrayView bytes) {
  // The heading line of an export is told as such: the first line is Take's.
  if (line == 1 || plainSeparator_ < 0) return false;
  const auto separator = static_cast<unsigned char>(plainSeparator_);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Every character of code 32 or below but the separator goes from both ends.
  const auto trimmed = [&](unsigned char c) { return c <= 32 && c != separator; };
  qsizetype b = 0, e = bytes.size();
  while (e > b && trimmed(p[e - 1])) --e;
  while (b < e && trimmed(p[b])) ++b;
  if (b == e) return false;  // an empty line

  // Printable ASCII and plain characters only: then the values are the bytes between the
  // separators, as the decoded line would have them, and of them only blanks are blank.
  const PlainGbkPairs& pairs = PlainGbkPairs::Table();
  size_t count = 0;
  const auto add = [&](qsizetype from, qsizetype to, bool blank) {
    if (count == values_.size()) values_.resize(count + 8);  // grows with the widest line
    values_[count++] = {bytes.sliced(from, to - from), blank};
  };
  qsizetype from = b;
  bool blank = true;
  for (qsizetype i = b; i < e;) {
    const unsigned char c = p[i];
    if (c == static_cast<unsigned char>(separator)) {
      add(from, i, blank);
      from = ++i;
      blank = true;
    } else if (c >= 0x20 && c < 0x7F) {
      blank = blank && c == ' ';
      ++i;
    } else if (i + 1 < e && pairs.Has(c, p[i + 1])) {
      blank = false;
      i += 2;
    } else {
      return false;
    }
  }
  add(from, e, blank);

  const size_t n = columns_.size();
  // Left out for a missing value, or told of values after the last column: Take's.
  for (size_t k = 0; k < required_; ++k)
    if (k >= count || values_[k].blank || columns_[k].field < 0) return false;
  for (size_t k = n; k < count; ++k)
    if (!values_[k].blank) return false;
  bool any = false;
  for (size_t k = 0; k < n; ++k) {
    plain_[k].reset();
    if (k >= count || columns_[k].field < 0 || values_[k].blank) continue;
    plain_[k] = rules_.ConvertPlain(columns_[k].field, values_[k].bytes);
    if (!plain_[k]) return false;
    any = true;
  }
  return any;  // a line of blanks alone is an empty line
}

// Appends the record the converted values make and takes it, unless it came to nothing or a
// check of the whole record refuses it; the findings of both go to the report.
template <typename SetValues>
bool TextRecordImport::appendRecord(int line, const SetValues& set) {
  table_.Append();
  set();
  cleanAccount(line);
  // Values that all came to nothing (they stood after the last column, or the rules took them
  // away) leave no record: it would reach the bank as an empty line.
  if (std::all_of(columns_.begin(), columns_.end(),
                  [&](const Column& c) { return c.field < 0 || table_.IsNull(c.field); })) {
    table_.Cancel();
    report_.AddLeftOut(linePlace(line), QStringLiteral("该行各栏都没有值，不导入"));
    return false;
  }
  if (rules_.HasRecordChecks() && !rules_.CheckRecord(table_, linePlace(line), report_)) {
    table_.Cancel();
    return false;
  }
  if (fields_.account >= 0 && !IsAllDigits(table_.AsText(fields_.account)))
    nonDigitAccountSeen_ = true;
  const Currency amount = fields_.amount >= 0 ? table_.AsCurrency(fields_.amount) : Currency();
  const Currency total = CheckedSum(amountTotal_, amount);
  table_.Post();
  amountTotal_ = total;
  ++taken_;
  return true;
}

// The field the window names as the account is cleaned like one, whatever the rules make of
// it, and the change is shown.
void TextRecordImport::cleanAccount(int line) {
  const int field = fields_.account;
  if (field < 0 || table_.IsNull(field)) return;
  const GbkString before = table_.AsText(field);
  if (IsAllDigits(before)) return;
  const GbkString cleaned = CleanAccount(before);
  if (cleaned == before) return;
  const QString title = table_.Field(field).title;
  report_.AddWarning(
      at(linePlace(line), title), FromGbk(before), FromGbk(cleaned),
      quoted(title, FromGbk(before)) +
          QStringLiteral(" 中的空格、横线、斜杠已去掉，改为 \"%1\"").arg(FromGbk(cleaned)));
  if (cleaned.isEmpty())
    table_.SetNull(field);
  else
    table_.SetAsText(field, cleaned);
}

}  // namespace ordal
