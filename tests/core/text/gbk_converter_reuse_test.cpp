// The converters behind ToGbk/FromGbk live as long as their thread: whatever one value leaves
// behind (an error, a half character) must not reach the next. Each result is checked against
// a converter made for that value alone.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <random>
#include <thread>
#include <vector>

#include "text/gbk.h"

namespace ordal {
namespace {

QString FreshDecode(const QByteArray& bytes, bool* failed) {
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  *failed = decoder.hasError();
  return text;
}

std::optional<QByteArray> FreshEncode(const QString& text) {
  QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  QByteArray out = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return out;
}

// Byte strings that mix ASCII, whole two-byte characters, stray lead bytes at the end and in
// the middle, and bytes GBK does not use.
std::vector<QByteArray> MixedBytes(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<QByteArray> out;
  for (int i = 0; i < count; ++i) {
    QByteArray b;
    const int n = int(rng() % 9);
    for (int k = 0; k < n; ++k) {
      switch (rng() % 4) {
        case 0:
          b += char('0' + rng() % 10);
          break;
        case 1:
          b += "\xD5\xC5";
          break;  // 张
        case 2:
          b += char(0x81 + rng() % 0x7E);
          break;  // a lead byte, maybe alone
        default:
          b += char(rng() % 256);
          break;
      }
    }
    out.push_back(b);
  }
  out.push_back(QByteArray());
  out.push_back(QByteArray(""));
  out.push_back("\xD5");  // a lead byte alone
  out.push_back("abc");   // right after it: must not read as a trail
  return out;
}

void ExpectDecodesAsFresh(const std::vector<QByteArray>& inputs) {
  for (const QByteArray& b : inputs) {
    bool failed = false;
    QString expect = FreshDecode(b, &failed);
    if (failed && !expect.endsWith(QChar::ReplacementCharacter) && !b.isEmpty() &&
        IsGbkLeadByte(static_cast<unsigned char>(b.back()))) {
      // Only a lone lead byte at the end is what the decoder drops without a mark.
      qsizetype i = 0;
      bool incomplete = false;
      for (; i < b.size(); ++i) {
        if (!IsGbkLeadByte(static_cast<unsigned char>(b[i]))) continue;
        if (i + 1 < b.size())
          ++i;
        else
          incomplete = true;
      }
      if (incomplete) expect += QChar::ReplacementCharacter;
    }
    const QString got = FromGbk(b);
    ASSERT_EQ(got, expect) << b.toHex().constData();
    ASSERT_EQ(got.isNull(), expect.isNull()) << b.toHex().constData();
  }
}

TEST(GbkConverterReuse, DecodingMatchesAFreshConverterValueAfterValue) {
  ExpectDecodesAsFresh(MixedBytes(7, 4000));
}

TEST(GbkConverterReuse, EncodingMatchesAFreshConverterAfterAFailure) {
  const std::vector<QString> texts = {QString::fromUtf8("张三"),
                                      QString::fromUtf8("😀"),  // no GBK form
                                      QStringLiteral("6225880012"),
                                      QString(QChar(0xD83D)),  // a lone surrogate
                                      QString::fromUtf8("李四"),
                                      QString(),
                                      QStringLiteral(""),
                                      QString::fromUtf8("€"),
                                      QString::fromUtf8("a\u00e9b"),
                                      QStringLiteral("plain"),
                                      QString::fromUtf8("朱镕基喆")};
  for (int round = 0; round < 3; ++round) {
    for (const QString& t : texts) {
      const std::optional<QByteArray> expect = FreshEncode(t);
      const std::optional<QByteArray> got = TryToGbk(t);
      ASSERT_EQ(got.has_value(), expect.has_value()) << t.toStdString();
      if (!got) continue;
      ASSERT_EQ(*got, *expect) << t.toStdString();
      ASSERT_EQ(got->isNull(), expect->isNull()) << t.toStdString();
    }
  }
}

TEST(GbkConverterReuse, ThreadsConvertingAtOnceGetTheirOwnResults) {
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      const std::vector<QByteArray> inputs = MixedBytes(100u + unsigned(t), 3000);
      for (const QByteArray& b : inputs) {
        bool failed = false;
        const QString fresh = FreshDecode(b, &failed);
        const QString got = FromGbk(b);
        // The lone-lead-byte mark is the only way the two may differ.
        if (got != fresh && got != fresh + QChar::ReplacementCharacter) ++wrong[size_t(t)];
        const std::optional<QByteArray> back = TryToGbk(got);
        const std::optional<QByteArray> freshBack = FreshEncode(got);
        if (back.has_value() != freshBack.has_value() || (back && *back != *freshBack))
          ++wrong[size_t(t)];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace ordal
