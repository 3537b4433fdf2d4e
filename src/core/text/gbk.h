#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ordal {

// Record values are byte strings in GBK, exactly as the files hold them.
using GbkString = QByteArray;

// True for a byte that starts a two-byte GBK character.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Unicode -> GBK. Throws ConversionError naming the text when a character has no GBK form.
GbkString ToGbk(const QString& text);
// The same without throwing: nullopt when a character has no GBK form.
std::optional<GbkString> TryToGbk(const QString& text);
// GBK -> Unicode; undecodable bytes become U+FFFD.
QString FromGbk(const GbkString& bytes);

// The longest prefix of at most maxBytes bytes that does not split a two-byte character.
GbkString CutToWidth(const GbkString& text, int maxBytes);

// Removes every byte of code 32 or below from both ends.
GbkString TrimText(const GbkString& text);
QString TrimText(const QString& text);

// Case-insensitive for the Latin letters A-Z only; every other byte compares exactly.
bool EqualsIgnoreCase(const QByteArray& a, const QByteArray& b);
QByteArray UpperAscii(const QByteArray& text);
bool ContainsIgnoreCase(const QByteArray& haystack, const QByteArray& needle);

}  // namespace ordal
