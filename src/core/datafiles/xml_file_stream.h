#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <cstdint>

class QXmlStreamReader;

namespace ordal {

// Bounds that no data file of the older format comes near; a file beyond one is refused with
// a message instead of taking the program's memory or time without end.
struct XmlLimits {
  qint64 fileBytes = qint64(512) << 20;
  int depth = 32;       // the format has four levels
  int attributes = 16;  // per element; the format's elements carry one
  int children = 1000;  // per element, records aside; an item has nine values
  int64_t elements = 20000000;
  qsizetype valueChars = 65536;
};

// The text of an XML data file for a QXmlStreamReader, decoded piece by piece as the parser
// asks for it, so that memory does not follow the file's size. The files declare GB2312 but
// hold GBK; a file whose declaration names UTF-8 is read as UTF-8.
//
// What no data file holds is refused before the parser meets it: declarations (a DTD, with
// its entities that would multiply the text) and start tags with more attributes than any
// element of the format carries (the parser compares every attribute with all before it).
// Every refusal throws OrdalError with the message for the clerk.
class XmlFileStream {
 public:
  // Opens the file; a file that cannot be opened or is larger than the limit throws.
  XmlFileStream(const QString& path, const XmlLimits& limits);

  // Reads the file from its start again, for a new reader, and hands it the first piece.
  void Start(QXmlStreamReader& reader);
  // Hands the reader the next piece; false once the file has been handed to its end.
  bool Feed(QXmlStreamReader& reader);

 private:
  void scan(QStringView text);
  bool endsInsideCharacter() const;

  enum class Markup { Text, Open, Tag, EndTag, Bang, Comment, CData, Instruction };

  QFile file_;
  int maxAttributes_;
  bool utf8_ = false;
  bool first_ = true;
  bool ended_ = false;
  QStringDecoder decoder_;
  QByteArray tail_;           // the last bytes read, to tell a character cut off at the end
  bool gbkLeadOpen_ = false;  // GBK: the bytes so far end on a lead byte
  Markup markup_ = Markup::Text;
  char16_t quote_ = 0;
  int attributes_ = 0;
  int run_ = 0;   // closing characters seen: "-" of a comment, "]" of a CDATA section, "?"
  QString bang_;  // what follows "<!" until it tells a comment, a CDATA section or a declaration
  int64_t line_ = 1;
};

}  // namespace ordal
