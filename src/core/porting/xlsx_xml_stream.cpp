#include "porting/xlsx_xml_stream.h"

namespace ordal {

XlsxXmlStream::XlsxXmlStream(const XlsxPackage& package, const QString& part)
    : package_(package), part_(package.Open(part)) {}

QXmlStreamReader::TokenType XlsxXmlStream::Next() {
  for (;;) {
    const QXmlStreamReader::TokenType token = xml_.readNext();
    if (token != QXmlStreamReader::Invalid) pending_ = 0;
    switch (token) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        package_.Damaged();
      case QXmlStreamReader::StartElement:
        ++depth_;
        rootSeen_ = true;
        return token;
      case QXmlStreamReader::EndElement:
        --depth_;
        return token;
      case QXmlStreamReader::Invalid:
        break;
      default:
        return token;
    }
    if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) package_.Damaged();
    if (atEnd_) {
      // Fed piece by piece, the reader cannot tell the end of the data from a pause: a
      // document whose root element is closed is complete.
      if (rootSeen_ && depth_ == 0) return QXmlStreamReader::EndDocument;
      package_.Damaged();
    }
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    const qint64 n = part_->Read(chunk.data(), chunk.size());
    if (n == 0) {
      atEnd_ = true;
      continue;
    }
    // The reader holds a token whole until its end arrives: one that goes on for megabytes
    // (a text no cell can hold) would grow without bound.
    pending_ += n;
    if (pending_ > kMaxTokenBytes) package_.TooLarge();
    chunk.truncate(qsizetype(n));
    xml_.addData(chunk);
  }
}

bool XlsxXmlStream::ElementText(QString& text, qsizetype limit) {
  text.clear();
  for (int depth = 1; depth > 0;) {
    switch (Next()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::Characters:
        if (xml_.text().size() > limit - text.size()) return false;
        text += xml_.text();
        break;
      case QXmlStreamReader::EndDocument:
        package_.Damaged();
      default:
        break;
    }
  }
  return true;
}

void XlsxXmlStream::SkipElement() {
  for (int depth = 1; depth > 0;) {
    switch (Next()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::EndDocument:
        package_.Damaged();
      default:
        break;
    }
  }
}

QStringView XlsxXmlStream::Attribute(QStringView localName) const {
  for (const QXmlStreamAttribute& a : xml_.attributes())
    if (a.prefix().isEmpty() && a.name() == localName) return a.value();
  return {};
}

}  // namespace ordal
