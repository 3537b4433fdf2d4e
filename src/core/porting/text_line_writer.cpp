#include "porting/text_line_writer.h"

#include <cstring>

#include "datafiles/column_map.h"
#include "records/currency.h"
#include "records/record_table.h"
#include "text/conversion_error.h"
#include "text/gbk.h"

namespace ordal {

namespace {

// What a byte of a value can mean; most bytes mean nothing and are passed at once.
constexpr uint8_t kLead = 1;       // starts a two-byte character: its trail byte must follow
constexpr uint8_t kBreak = 2;      // CR or LF
constexpr uint8_t kSeparator = 4;  // the separator (where it starts a character)

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;

// The longest text TextAt gives of an amount or a whole number: sign, 19 digits, point and
// four decimals, with room to spare.
constexpr size_t kNumberTextBytes = 32;

// Whether one of the eight bytes of `word` is `b` (the bytes are below 0x80).
constexpr bool hasByte(uint64_t word, char b) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(b));
  return ((x - kOnes) & ~x & kHigh) != 0;
}

constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool isAmountColumn(const QString& title) {
  return title == QStringLiteral("金额") || title == QStringLiteral("成功金额") ||
         title == QStringLiteral("原始金额");
}

}  // namespace

TextLineWriter::TextLineWriter(const RecordTable& table, const FieldInfos& columns, char separator)
    : table_(table), separator_(separator), views_(size_t(table.FieldCount())) {
  for (const FieldInfo& info : columns) {
    if (info.FieldIndex == -1) continue;  // a field the table lacks writes nothing at all
    Column column;
    column.field = info.FieldIndex;
    column.title = &info.DisplayName;
    const bool inTable = info.FieldIndex >= 0 && info.FieldIndex < table.FieldCount();
    const FieldType type = table.Field(info.FieldIndex).type;
    if (info.FieldIndex == -2) {
      column.write = Write::Zero;
      fixedBytes_ += 4;
    } else if (isAmountColumn(info.DisplayName)) {
      column.write = type == FieldType::Currency ? Write::AmountField : Write::Amount;
      fixedBytes_ += Currency::kFixed2Bytes;
    } else if (inTable && type == FieldType::Text) {
      column.write = Write::StoredText;
      storedTexts_.push_back(column.field);
    } else {
      fixedBytes_ += kNumberTextBytes;
    }
    fixedBytes_ += 1;  // the separator
    columns_.push_back(column);
  }
  fixedBytes_ += 2;  // CR LF
  for (int b = 0x81; b <= 0xFE; ++b) classes_[size_t(b)] |= kLead;
  classes_['\r'] |= kBreak;
  classes_['\n'] |= kBreak;
  classes_[static_cast<unsigned char>(separator)] |= kSeparator;
}

size_t TextLineWriter::Measure(int row) {
  row_ = row;
  size_t bytes = fixedBytes_;
  if (!storedTexts_.empty()) {
    table_.TextViewsAt(row, views_);
    for (const int field : storedTexts_) bytes += size_t(views_[size_t(field)].size());
  }
  return bytes;
}

char* TextLineWriter::Put(char* at) {
  char* p = at;
  for (const Column& column : columns_) {
    switch (column.write) {
      case Write::Zero:
        std::memcpy(p, "0.00", 4);
        p += 4;
        break;
      case Write::AmountField:
        if (!table_.IsNullAt(row_, column.field)) {
          p = table_.CurrencyAt(row_, column.field).PutFixed2(p);
          break;
        }
        [[fallthrough]];  // an empty amount has no number: the conversion error fails the export
      case Write::Amount:
        p = Currency::Parse(table_.TextAt(row_, column.field)).PutFixed2(p);
        break;
      case Write::StoredText:
        p = putText(p, views_[size_t(column.field)], column);
        break;
      case Write::Text:
        p = putText(p, table_.TextAt(row_, column.field), column);
        break;
    }
    *p++ = separator_;
  }
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

void TextLineWriter::AppendLine(int row, QByteArray& out) {
  const qsizetype start = out.size();
  out.resize(start + qsizetype(Measure(row)));
  out.resize(Put(out.data() + start) - out.constData());
}

char* TextLineWriter::putText(char* at, QByteArrayView value, const Column& column) const {
  checkWritable(value, column);
  if (!value.isEmpty()) std::memcpy(at, value.data(), size_t(value.size()));
  return at + value.size();
}

// A value that the line cannot carry back as it stands: it must be GBK text without a line
// break and without the separator. Told in that order, whatever stands first in the value.
void TextLineWriter::checkWritable(QByteArrayView value, const Column& column) const {
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const qsizetype n = value.size();
  uint8_t seen = 0;
  qsizetype i = 0;
  // Eight bytes at a time while they are ASCII without a line break or the separator: what
  // nearly every value is.
  while (n - i >= 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & kHigh) != 0 || hasByte(word, '\r') || hasByte(word, '\n') ||
        hasByte(word, separator_))
      break;
    i += 8;
  }
  for (; i < n; ++i) {
    const uint8_t c = classes_[p[i]];
    if (c == 0) continue;
    if (c & kLead) {
      if (i + 1 >= n || !isTrailByte(p[i + 1])) {
        throw ConversionError(
            QStringLiteral("第 %1 条记录的“%2”不是GBK编码的文字，无法写入Text文件.")
                .arg(row_ + 1)
                .arg(*column.title));
      }
      ++i;  // the trail byte may look like the separator: it is none
    }
    seen |= c;
  }
  if (seen & kBreak) {
    throw ConversionError(QStringLiteral("第 %1 条记录的“%2”中有换行符，无法写入Text文件.")
                              .arg(row_ + 1)
                              .arg(*column.title));
  }
  if (seen & kSeparator) {
    throw ConversionError(QStringLiteral("第 %1 条记录的“%2”中有分隔符，请选用其他分隔符.")
                              .arg(row_ + 1)
                              .arg(*column.title));
  }
}

}  // namespace ordal
