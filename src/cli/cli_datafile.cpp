/*
 * Connects the command line with the data-file classes: it settles a file's kind, loads the file
 * into a document, and turns the outcome into notices on standard error and exceptions. Both
 * loaders print the notices and then check the status, so a caller that gets a document back has
 * one that was read successfully. The JSON helpers build output piece by piece as bytes.
 */
#include "cli_datafile.h"

#include "cli_commands.h"
#include "cli_output.h"
#include "feedback/msg_kind.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal::cli {

void PrintNotices(const Notices& notices) {
  for (const Notice& notice : notices)
    PrintError(notice.Kind ? CaptionOf(*notice.Kind) + QStringLiteral(": ") + notice.Text
                           : notice.Text);
}

uint8_t KindFor(const QString& path, const std::optional<QString>& kindOption) {
  // A given kind wins and the extension is not looked at.
  if (kindOption) {
    bool ok = false;
    const int kind = kindOption->toInt(&ok);
    // toInt gives 0 for text that is no number, and 0 is a valid kind, so ok must be checked as
    // well.
    if (!ok || !IsKnownFileKind(kind))
      throw UsageError(QStringLiteral("--kind must be 0 to 4, not %1").arg(*kindOption));
    return uint8_t(kind);
  }
  const FileKind kind = FileKindOfPath(path);
  if (!IsKnownFileKind(kind))
    throw UsageError(
        QStringLiteral("%1: the extension names no data-file kind; give --kind").arg(path));
  return kind;
}

void ThrowUnlessOk(const FileOutcome& outcome) {
  if (outcome.Status == kStatusFailed) throw OrdalError(outcome.Message);
  // A status that is neither failed nor ok is reported as cancelled.
  if (outcome.Status != kStatusOk) throw OrdalError(QStringLiteral("已取消."));
}

std::unique_ptr<Document> LoadDataFile(const QString& path, uint8_t kind) {
  auto document = std::make_unique<Document>(FileKind(kind));
  const FileOutcome outcome = document->Open(path);
  // Printed before the check throws, so the notices of a failed read are shown too.
  PrintNotices(outcome.Notices);
  ThrowUnlessOk(outcome);
  return document;
}

std::unique_ptr<Document> LoadReturnAsData(const QString& path, uint8_t kind, int part) {
  // The document is payroll whatever the file's kind; the kind only goes to the reader.
  auto document = std::make_unique<Document>(kPayrollData);
  StandardFormat reader;
  reader.FileName = path;
  reader.FileKind = kind;
  // Both pointers name the same table, so records the reader adds through either end up together.
  reader.PrimaryTable = &document->Table();
  reader.SecondaryTable = &document->Table();
  reader.ReturnAsData = true;
  reader.ReturnPart = part;
  reader.Read();
  PrintNotices(reader.Notices);
  ThrowUnlessOk(FileOutcome::Of(reader));
  return document;
}

QByteArray JsonString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  // Works on UTF-8 bytes. The bytes of a multi-byte character are 0x80 or above, so none is
  // mistaken for a quote or backslash.
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += "\\u00" +
                 QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
          out += c;
    }
  }
  out += '"';
  return out;
}

QByteArray JsonGbk(const QByteArray& gbk) { return JsonString(FromGbk(gbk)); }

}  // namespace ordal::cli
