#include "text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "text/conversion_error.h"

namespace ordal {

namespace {

// Opening an ICU converter costs far more than converting a value, so each thread keeps one
// of each direction. Stateless conversions leave nothing behind but the error count, which is
// cleared before every use.
class GbkEncoder : public QStringEncoder {
 public:
  GbkEncoder() : QStringEncoder("GBK", Flag::Stateless) {}
  std::optional<GbkString> Encode(const QString& text) {
    state.invalidChars = 0;
    GbkString out = encode(text);
    if (state.invalidChars != 0) return std::nullopt;
    return out;
  }
};

class GbkDecoder : public QStringDecoder {
 public:
  GbkDecoder() : QStringDecoder("GBK", Flag::Stateless) {}
  QString Decode(const GbkString& bytes, bool* failed) {
    state.invalidChars = 0;
    QString out = decode(bytes);
    *failed = state.invalidChars != 0;
    return out;
  }
};

bool IsAscii(const char16_t* p, qsizetype n) {
  char16_t any = 0;
  for (qsizetype i = 0; i < n; ++i) any |= p[i];
  return any < 0x80;
}

bool IsAscii(const char* p, qsizetype n) {
  unsigned char any = 0;
  for (qsizetype i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

}  // namespace

// GBK keeps the ASCII range as it is: most values (accounts, amounts, dates) need no
// converter at all. The empty text still goes through it, for the empty (not null) result.
std::optional<GbkString> TryToGbk(const QString& text) {
  if (!text.isEmpty() && IsAscii(reinterpret_cast<const char16_t*>(text.utf16()), text.size()))
    return text.toLatin1();
  thread_local GbkEncoder encoder;
  return encoder.Encode(text);
}

GbkString ToGbk(const QString& text) {
  std::optional<GbkString> out = TryToGbk(text);
  if (!out) {
    // A value can be of any size; the message quotes its start.
    throw ConversionError(QStringLiteral("文本中有GBK不能表示的字符: %1")
                              .arg(text.size() > 60 ? text.left(60) + QChar(0x2026) : text));
  }
  return *out;
}

QString FromGbk(const GbkString& bytes) {
  if (!bytes.isEmpty() && IsAscii(bytes.constData(), bytes.size()))
    return QString::fromLatin1(bytes);
  thread_local GbkDecoder decoder;
  bool failed = false;
  QString text = decoder.Decode(bytes, &failed);
  // A lead byte the text ends on is dropped by the decoder without a mark: it must show.
  if (failed && !text.endsWith(QChar::ReplacementCharacter)) {
    bool incomplete = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      if (!IsGbkLeadByte(static_cast<unsigned char>(bytes[i]))) continue;
      if (i + 1 < bytes.size())
        ++i;
      else
        incomplete = true;
    }
    if (incomplete) text += QChar::ReplacementCharacter;
  }
  return text;
}

GbkString CutToWidth(const GbkString& text, int maxBytes) {
  if (maxBytes <= 0) return {};
  if (text.size() <= maxBytes) return text;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype step =
        IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return text.left(i);
}

GbkString TrimText(const GbkString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.mid(b, e - b);
}

QString TrimText(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 32) ++b;
  while (e > b && text[e - 1].unicode() <= 32) --e;
  return text.mid(b, e - b);
}

static inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The trail byte of a two-byte character may look like a Latin letter: it is never folded.
QByteArray UpperAscii(const QByteArray& text) {
  QByteArray out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    out[i] = upperAscii(out[i]);
  }
  return out;
}

bool EqualsIgnoreCase(const QByteArray& a, const QByteArray& b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

bool ContainsIgnoreCase(const QByteArray& haystack, const QByteArray& needle) {
  return UpperAscii(haystack).contains(UpperAscii(needle));
}

}  // namespace ordal
