// ordal-cli info: what a data file holds, without its records. The agreement key is never
// printed; only whether the file has one of its own. Every record is read and checked as an
// open does, but none is kept: the counts and totals are taken run by run as the file is
// read, so a file of any size is described in little memory.
#include <array>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "config/settings.h"
#include "datafiles/document_totals.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "text/gbk.h"

namespace ordal::cli {

namespace {

QByteArray fieldsJson(const QList<QByteArray>& names) {
  QByteArray out = "[";
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += JsonGbk(names[i]);
  }
  return out + "]";
}

QList<QByteArray> fieldNamesOf(const RecordTable& table) {
  QList<QByteArray> names;
  for (int i = 0; i < table.FieldCount(); ++i) names.append(table.Field(i).name);
  return names;
}

// What info prints, taken as the file is read.
struct Summary {
  FileKind kind = kKindUndecided;
  int32_t version = 0;
  QByteArray agreementNo;
  bool standardKey = true;
  HeaderValues header;
  int tableCount = 0;
  std::array<QList<QByteArray>, 2> fields;
  std::array<int, 2> counts{0, 0};
  DocumentTotals totals;
};

// Reads the file as a document opens it (the kind's tables, the same reader and checks),
// letting each run of records go once it is counted and summed.
Summary summarise(const QString& path, FileKind kind) {
  Summary summary;
  summary.kind = kind;
  summary.tableCount = TableCountOf(kind);
  std::array<RecordTable, 2> tables;
  for (int t = 0; t < summary.tableCount; ++t) DefineTableForKind(tables[size_t(t)], kind, t == 0);
  StandardFormat reader;
  reader.FileName = path;
  reader.FileKind = kind;
  reader.PrimaryTable = summary.tableCount > 0 ? &tables[0] : nullptr;
  reader.SecondaryTable = summary.tableCount > 1 ? &tables[1] : nullptr;
  reader.Inspect = [&summary](int table, const RecordTable& run) {
    summary.counts[size_t(table)] += run.RecordCount();
    summary.totals.Add(run);
  };
  reader.Read();
  PrintNotices(reader.Notices);
  ThrowUnlessOk(FileOutcome::Of(reader));
  summary.version = reader.FileVersion;
  summary.agreementNo = reader.AgreementNo;
  summary.standardKey = reader.AgreementKey.isEmpty();
  if (reader.HasHeaderValues()) summary.header = reader.HeaderValues();
  const bool listed[2] = {reader.HasPrimaryFields(), reader.HasSecondaryFields()};
  for (int t = 0; t < summary.tableCount; ++t)
    summary.fields[size_t(t)] = !listed[t]
                                    ? fieldNamesOf(tables[size_t(t)])
                                    : (t == 0 ? reader.PrimaryFields() : reader.SecondaryFields());
  return summary;
}

int infoCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  if (args.size() != 1) throw UsageError(QStringLiteral("info needs one FILE"));
  const QString path = args.first();
  const Summary file = summarise(path, FileKind(KindFor(path, kindOption)));

  QByteArray out = "{\n";
  out += "  \"kind\": " + QByteArray::number(file.kind) + ",\n";
  out += "  \"version\": " + QByteArray::number(file.version) + ",\n";
  out += "  \"agreement\": " + JsonGbk(file.agreementNo) + ",\n";
  out += QByteArray("  \"standard_key\": ") + (file.standardKey ? "true" : "false") + ",\n";
  out += "  \"header\": {";
  {
    const QList<QByteArray>& lines = file.header.Lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      out += i ? ",\n    " : "\n    ";
      out +=
          JsonGbk(HeaderValues::NameOf(lines[i])) + ": " + JsonGbk(HeaderValues::ValueOf(lines[i]));
    }
    if (!lines.isEmpty()) out += "\n  ";
  }
  out += "},\n";
  out += "  \"tables\": [";
  for (int t = 0; t < file.tableCount; ++t) {
    out += t ? ",\n    " : "\n    ";
    out += "{\"fields\": " + fieldsJson(file.fields[size_t(t)]) +
           ", \"count\": " + QByteArray::number(file.counts[size_t(t)]) + "}";
  }
  out += "\n  ],\n";
  const DocumentTotals& totals = file.totals;
  out += "  \"totals\": {\"amount\": \"" + totals.Amount.ToText() + "\", \"transacted\": \"" +
         totals.Transacted.ToText() + "\", \"original\": \"" + totals.Original.ToText() + "\"}\n";
  out += "}\n";
  PrintOut(out);
  return kExitOk;
}

const CommandRegistration kInfo(QStringLiteral("info"), infoCommand);

}  // namespace

}  // namespace ordal::cli
