// ordal-cli info: what a data file holds, without its records. The agreement key is never
// printed; only whether the file has one of its own.
#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "config/settings.h"
#include "records/header_values.h"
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

int infoCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  if (args.size() != 1) throw UsageError(QStringLiteral("info needs one FILE"));
  const QString path = args.first();
  const std::unique_ptr<Document> document = LoadDataFile(path, KindFor(path, kindOption));
  const Document& file = *document;

  QByteArray out = "{\n";
  out += "  \"kind\": " + QByteArray::number(file.Kind()) + ",\n";
  out += "  \"version\": " + QByteArray::number(file.Version()) + ",\n";
  out += "  \"agreement\": " + JsonGbk(file.AgreementNo()) + ",\n";
  out += QByteArray("  \"standard_key\": ") + (file.AgreementKey().isEmpty() ? "true" : "false") +
         ",\n";
  out += "  \"header\": {";
  {
    const QList<QByteArray>& lines = file.Header().Lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      out += i ? ",\n    " : "\n    ";
      out +=
          JsonGbk(HeaderValues::NameOf(lines[i])) + ": " + JsonGbk(HeaderValues::ValueOf(lines[i]));
    }
    if (!lines.isEmpty()) out += "\n  ";
  }
  out += "},\n";
  out += "  \"tables\": [";
  for (int t = 0; t < file.TableCount(); ++t) {
    const QList<QByteArray> names =
        file.HasFileFields(t) ? file.FileFields(t) : fieldNamesOf(file.Table(t));
    out += t ? ",\n    " : "\n    ";
    out += "{\"fields\": " + fieldsJson(names) +
           ", \"count\": " + QByteArray::number(file.Table(t).RecordCount()) + "}";
  }
  out += "\n  ],\n";
  const DocumentTotals totals = file.Totals();
  out += "  \"totals\": {\"amount\": \"" + totals.Amount.ToText() + "\", \"transacted\": \"" +
         totals.Transacted.ToText() + "\", \"original\": \"" + totals.Original.ToText() + "\"}\n";
  out += "}\n";
  PrintOut(out);
  return kExitOk;
}

const CommandRegistration kInfo(QStringLiteral("info"), infoCommand);

}  // namespace

}  // namespace ordal::cli
