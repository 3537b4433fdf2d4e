#include "text/plain_gbk_pairs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace ordal {

const PlainGbkPairs& PlainGbkPairs::Table() {
  static const PlainGbkPairs table;
  return table;
}

PlainGbkPairs::PlainGbkPairs() {
  // Every candidate pair once, each followed by a line feed that no pair can swallow: one
  // pass of the converters each way tells them all.
  QByteArray pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      pairs += char(lead);
      pairs += char(trail);
      pairs += '\n';
    }
  }
  const qsizetype count = pairs.size() / 3;
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  const QString decoded = decoder.decode(pairs);
  const QList<QStringView> read = QStringView(decoded).split(u'\n');
  if (read.size() != count + 1) return;  // a reading out of step: no pair counts as plain
  QString characters;
  std::vector<qsizetype> candidates;
  for (qsizetype k = 0; k < count; ++k) {
    if (read[k].size() != 1) continue;
    const QChar c = read[k][0];
    if (c == QChar::ReplacementCharacter || c.isSurrogate() || c.isSpace()) continue;
    characters += c;
    characters += u'\n';
    candidates.push_back(k);
  }
  // A character without a GBK form is written as a substitute, which matches no pair.
  QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  const QByteArray written = encoder.encode(characters);
  std::array<uint8_t, size_t(126) * 32> bits{};
  qsizetype from = 0;
  for (const qsizetype k : candidates) {
    const qsizetype to = written.indexOf('\n', from);
    if (to < 0) return;  // out of step: no pair counts as plain
    const QByteArrayView pair = QByteArrayView(pairs).sliced(k * 3, 2);
    if (QByteArrayView(written).sliced(from, to - from) == pair) {
      const auto lead = static_cast<unsigned char>(pair[0]);
      const auto trail = static_cast<unsigned char>(pair[1]);
      bits[size_t(lead - 0x81) * 32 + trail / 8] |= uint8_t(1u << (trail % 8));
    }
    from = to + 1;
  }
  bits_ = bits;
}

}  // namespace ordal
