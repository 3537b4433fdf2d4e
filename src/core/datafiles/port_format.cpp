/*
 * Answers questions about a format from its Definition, and makes and runs the operators that do
 * the work. A caller takes an operator from NewReader or NewWriter, passes it to Read or Write,
 * and asks ErrorText when the result is false. The outcome lives in the operator's Status, so one
 * PortFormat can serve many runs. The operator keeps the address of the sink, which must outlive
 * its use there.
 */
#include "datafiles/port_format.h"

#include <QFileInfo>

#include <algorithm>

#include "datafiles/file_format.h"

namespace ordal {

namespace {

bool contains(const std::vector<uint8_t>& kinds, uint8_t kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

PortFormat::PortFormat(Definition definition) : d_(std::move(definition)) {}

bool PortFormat::Reads(uint8_t kind) const { return contains(d_.ReadKinds, kind); }

bool PortFormat::Writes(uint8_t kind) const { return contains(d_.WriteKinds, kind); }

// The pointer leads into the format's own definition and is good only while the format lives.
const PortCommand* PortFormat::FirstCommand(PortDirection direction) const {
  for (const PortCommand& command : d_.Commands)
    if (command.Direction == direction) return &command;
  return nullptr;
}

std::vector<PortOption> PortFormat::Options(PortDirection direction) const {
  std::vector<PortOption> options;
  for (const PortCommand& command : d_.Commands) {
    if (command.Direction != direction) continue;
    for (PortOption option : command.Options)
      if (std::find(options.begin(), options.end(), option) == options.end())
        options.push_back(option);
  }
  return options;
}

QStringList PortFormat::Extensions() const {
  QStringList extensions;
  const QStringList parts = d_.Filter.split(QLatin1Char('|'));
  for (qsizetype i = 1; i < parts.size(); i += 2) {
    for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // Lower-casing first makes "*.XLS" and "*.xls" one entry and lets TakesExtension compare
      // exactly.
      const QString p = pattern.trimmed().toLower();
      if (p.startsWith(QLatin1String("*.")) && p.size() > 2 && !extensions.contains(p.mid(1)))
        extensions.append(p.mid(1));
    }
  }
  return extensions;
}

bool PortFormat::TakesExtension(const QString& path) const {
  // Only the part after the last dot counts: "a.b.XLSX" is looked up as ".xlsx".
  const QString suffix = QFileInfo(path).suffix().toLower();
  return !suffix.isEmpty() && Extensions().contains(QLatin1Char('.') + suffix);
}

std::unique_ptr<FileFormat> PortFormat::NewReader(uint8_t documentKind,
                                                  const PortSettings& settings,
                                                  uint8_t fileKind) const {
  // Create must be set and must return an operator, since the result is used at once.
  std::unique_ptr<FileFormat> op = d_.Create(PortDirection::Import, documentKind, settings);
  op->FileName = settings.FileName;
  // Create has been given the document's kind in either case; only FileKind follows a differing
  // file.
  op->FileKind = fileKind == kKindUndecided ? documentKind : fileKind;
  op->ClearExisting = settings.ClearExisting;
  return op;
}

std::unique_ptr<FileFormat> PortFormat::NewReader(uint8_t documentKind,
                                                  const PortSettings& settings) const {
  return NewReader(documentKind, settings, kKindUndecided);
}

std::unique_ptr<FileFormat> PortFormat::NewWriter(uint8_t kind,
                                                  const PortSettings& settings) const {
  std::unique_ptr<FileFormat> op = d_.Create(PortDirection::Export, kind, settings);
  op->FileName = settings.FileName;
  op->FileKind = kind;
  return op;
}

bool PortFormat::Read(FileFormat& op, Progress& sink) {
  op.ProgressDlg = &sink;
  op.Read();
  return op.Status == kStatusOk;
}

bool PortFormat::Write(FileFormat& op, Progress& sink) {
  op.ProgressDlg = &sink;
  op.Write();
  return op.Status == kStatusOk;
}

QString PortFormat::ErrorText(const FileFormat& op) {
  // A status that is neither success nor failure is reported as cancelled.
  if (op.Status == kStatusOk) return QString();
  if (op.Status == kStatusFailed) return op.FailMessage;
  return QStringLiteral("已取消.");
}

}  // namespace ordal
