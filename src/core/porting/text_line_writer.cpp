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

// `count` more bytes at the end of `out`, to be written through the pointer.
char* grow(QByteArray& out, qsizetype count) {
  const qsizetype size = out.size();
  out.resize(size + count);
  return out.data() + size;
}

}  // namespace

TextLineWriter::TextLineWriter(const RecordTable& table, const TFieldInfos& columns, char separator)
    : table_(table), separator_(separator) {
  for (const FieldInfo& info : columns) {
    if (info.FieldIndex == -1) continue;  // a field the table lacks writes nothing at all
    Column column;
    column.field = info.FieldIndex;
    column.title = &info.DisplayName;
    if (info.FieldIndex == -2)
      column.write = Write::Zero;
    else if (isAmountColumn(info.DisplayName))
      column.write = table.Field(info.FieldIndex).type == FieldType::Currency ? Write::AmountField
                                                                              : Write::Amount;
    columns_.push_back(column);
  }
  for (int b = 0x81; b <= 0xFE; ++b) classes_[size_t(b)] |= kLead;
  classes_['\r'] |= kBreak;
  classes_['\n'] |= kBreak;
  classes_[static_cast<unsigned char>(separator)] |= kSeparator;
}

void TextLineWriter::AppendLine(int row, QByteArray& out) const {
  for (const Column& column : columns_) {
    switch (column.write) {
      case Write::Zero:
        out.append("0.00", 4);
        break;
      case Write::AmountField:
        if (!table_.IsNullAt(row, column.field)) {
          table_.CurrencyAt(row, column.field).AppendFixed2(out);
          break;
        }
        [[fallthrough]];  // an empty amount has no number: the conversion error fails the export
      case Write::Amount:
        Currency::Parse(table_.TextAt(row, column.field)).AppendFixed2(out);
        break;
      case Write::Text: {
        const qsizetype start = out.size();
        table_.AppendTextAt(row, column.field, out);
        checkWritable(out, start, row, column);
        break;
      }
    }
    *grow(out, 1) = separator_;
  }
  char* end = grow(out, 2);
  end[0] = '\r';
  end[1] = '\n';
}

// A value that the line cannot carry back as it stands: it must be GBK text without a line
// break and without the separator. Told in that order, whatever stands first in the value.
void TextLineWriter::checkWritable(const QByteArray& out, qsizetype start, int row,
                                   const Column& column) const {
  const auto* p = reinterpret_cast<const unsigned char*>(out.constData());
  const qsizetype n = out.size();
  uint8_t seen = 0;
  qsizetype i = start;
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
                .arg(row + 1)
                .arg(*column.title));
      }
      ++i;  // the trail byte may look like the separator: it is none
    }
    seen |= c;
  }
  if (seen & kBreak) {
    throw ConversionError(QStringLiteral("第 %1 条记录的“%2”中有换行符，无法写入Text文件.")
                              .arg(row + 1)
                              .arg(*column.title));
  }
  if (seen & kSeparator) {
    throw ConversionError(QStringLiteral("第 %1 条记录的“%2”中有分隔符，请选用其他分隔符.")
                              .arg(row + 1)
                              .arg(*column.title));
  }
}

}  // namespace ordal
