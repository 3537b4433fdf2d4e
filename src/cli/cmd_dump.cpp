// ordal-cli dump: every record of a data file, each value in the record table's text form.
#include <QByteArray>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "records/file_kind.h"

namespace ordal::cli {

namespace {

// Size in bytes, 65536, at which the collected text is printed, so a large table is not held in
// memory as one JSON text.
constexpr qsizetype kChunk = 1 << 16;

// Appends one table to out, which the caller shares between tables; whatever is below the chunk
// size at the end stays there for the next table or the final print.
void dumpTable(const RecordTable& table, bool first, QByteArray& out) {
  out += first ? "\n    " : ",\n    ";
  out += "{\"fields\": [";
  for (int f = 0; f < table.FieldCount(); ++f) {
    if (f) out += ", ";
    out += JsonGbk(table.Field(f).name);
  }
  out += "],\n     \"records\": [";
  const int count = table.RecordCount();
  for (int r = 0; r < count; ++r) {
    out += r ? ",\n       [" : "\n       [";
    for (int f = 0; f < table.FieldCount(); ++f) {
      if (f) out += ", ";
      out += JsonGbk(table.TextAt(r, f));
    }
    out += ']';
    // Tested after a whole record, so the buffer may pass the limit by part of a record. The
    // pieces join into one JSON text because PrintOut adds nothing between them.
    if (out.size() >= kChunk) {
      PrintOut(out);
      out.clear();
    }
  }
  // A table without records closes on the same line, as "records": []}.
  out += count ? "\n     ]}" : "]}";
}

int partOf(const QString& text) {
  if (text == QLatin1String("succ")) return kReturnSucceeded;
  if (text == QLatin1String("fail")) return kReturnFailed;
  if (text == QLatin1String("all")) return kReturnAll;
  throw UsageError(QStringLiteral("--return-part must be succ, fail or all, not %1").arg(text));
}

int dumpCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  const std::optional<QString> part = TakeOption(args, QStringLiteral("--return-part"));
  if (args.size() != 1) throw UsageError(QStringLiteral("dump needs one FILE"));
  const QString path = args.first();
  const uint8_t kind = KindFor(path, kindOption);
  // Refused before loading, since succ, fail and all choose among the records of a return file.
  if (part && kind != kPayrollReturn && kind != kBatchReturn)
    throw UsageError(QStringLiteral("--return-part needs a return file (.agh or .bth)"));
  QByteArray out = "{\"tables\": [";
  const std::unique_ptr<Document> document =
      part ? LoadReturnAsData(path, kind, partOf(*part)) : LoadDataFile(path, kind);
  for (int t = 0; t < document->TableCount(); ++t) dumpTable(document->Table(t), t == 0, out);
  out += "\n  ]}\n";
  // Prints what the last table left in the buffer together with the closing brackets; without this
  // call a small file would print nothing.
  PrintOut(out);
  return kExitOk;
}

const CommandRegistration kDump(QStringLiteral("dump"), dumpCommand);

}  // namespace

}  // namespace ordal::cli
