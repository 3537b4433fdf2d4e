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
  LoadedFile file = LoadDataFile(path, KindFor(path, kindOption));
  StandardFormat& op = *file.op;

  QByteArray out = "{\n";
  out += "  \"kind\": " + QByteArray::number(file.kind) + ",\n";
  out += "  \"version\": " + QByteArray::number(op.FileVersion) + ",\n";
  out += "  \"agreement\": " + JsonGbk(op.AgreementNo) + ",\n";
  out +=
      QByteArray("  \"standard_key\": ") + (op.AgreementKey.isEmpty() ? "true" : "false") + ",\n";
  out += "  \"header\": {";
  if (op.HasHeaderValues()) {
    const QList<QByteArray>& lines = op.HeaderValues().Lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      out += i ? ",\n    " : "\n    ";
      out +=
          JsonGbk(HeaderValues::NameOf(lines[i])) + ": " + JsonGbk(HeaderValues::ValueOf(lines[i]));
    }
    if (!lines.isEmpty()) out += "\n  ";
  }
  out += "},\n";
  out += "  \"tables\": [";
  const RecordTable* tables[2] = {file.first.get(), file.second.get()};
  for (int t = 0; t < 2 && tables[t]; ++t) {
    const bool fromFile = t == 0 ? op.HasPrimaryFields() : op.HasSecondaryFields();
    const QList<QByteArray> names =
        fromFile ? (t == 0 ? op.PrimaryFields() : op.SecondaryFields()) : fieldNamesOf(*tables[t]);
    out += t ? ",\n    " : "\n    ";
    out += "{\"fields\": " + fieldsJson(names) +
           ", \"count\": " + QByteArray::number(tables[t]->RecordCount()) + "}";
  }
  out += "\n  ],\n";
  out += "  \"totals\": {\"amount\": \"" + op.AmountTotal.ToText() + "\", \"transacted\": \"" +
         op.TransactedTotal.ToText() + "\", \"original\": \"" + op.OriginalTotal.ToText() + "\"}\n";
  out += "}\n";
  PrintOut(out);
  return kExitOk;
}

const CommandRegistration kInfo(QStringLiteral("info"), infoCommand);

}  // namespace

}  // namespace ordal::cli
