#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <memory>

#include "porting/xlsx_package.h"

namespace ordal {

// The XML of one package part, read token by token while the part inflates, so that memory
// does not grow with the part. Malformed XML, and any document type declaration (the
// format has none; entities are how XML bombs grow), are damage.
class XlsxXmlStream {
 public:
  XlsxXmlStream(const XlsxPackage& package, const QString& part);

  // The next token; EndDocument at the end.
  QXmlStreamReader::TokenType Next();
  QXmlStreamReader& Xml() { return xml_; }
  bool IsStart(QStringView localName) const {
    return xml_.tokenType() == QXmlStreamReader::StartElement && xml_.name() == localName;
  }
  // From the start of an element: its character data (of nested elements too) up to its end.
  // False, with the element left unfinished, once the text would pass `limit` UTF-16 units.
  bool ElementText(QString& text, qsizetype limit);
  // From the start of an element: past its end.
  void SkipElement();
  // An unprefixed attribute of the current start element; a null view when absent.
  QStringView Attribute(QStringView localName) const;

 private:
  const XlsxPackage& package_;
  std::unique_ptr<XlsxPartStream> part_;
  QXmlStreamReader xml_;
  bool atEnd_ = false;
  bool rootSeen_ = false;
  int depth_ = 0;
  qint64 pending_ = 0;  // bytes fed since the last token
  static constexpr qint64 kMaxTokenBytes = qint64(16) << 20;
};

}  // namespace ordal
