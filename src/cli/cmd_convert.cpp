// ordal-cli convert: reads a data file (standard or XML) and saves it in the current version
// of the standard format, the way the document windows save.
#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "records/file_kind.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal::cli {

namespace {

int convertCommand(const QStringList& arguments) {
  QStringList args = arguments;
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  const std::optional<QString> agreement = TakeOption(args, QStringLiteral("--agreement"));
  if (args.size() != 2) throw UsageError(QStringLiteral("convert needs SRC and DST"));
  const QString source = args[0], target = args[1];
  const uint8_t kind = KindFor(source, kindOption);
  const FileKind targetKind = FileKindOfPath(target);
  if (IsKnownFileKind(targetKind) && targetKind != kind)
    throw UsageError(QStringLiteral("%1 names another kind than the source's").arg(target));
  const bool agreementKind = kind == kPayrollData || kind == kWithholdingData;
  if (agreement && !agreementKind)
    throw UsageError(QStringLiteral("--agreement applies to payroll and withholding files"));

  const std::unique_ptr<Document> document = LoadDataFile(source, kind);
  QByteArray number = document->AgreementNo();
  if (number.isEmpty()) number = document->Header().Value("CnvNbr");  // XML files carry it there
  if (agreementKind) {
    // As saving does: the registry's current key for the number, the standard key when the
    // agreement has none; a number the registry does not hold is refused.
    if (agreement) {
      const std::optional<GbkString> gbk = TryToGbk(*agreement);
      if (!gbk) throw UsageError(QStringLiteral("--agreement: not a GBK text"));
      number = *gbk;
    }
    const AgreementRegistry& registry = GetCnvList();
    if (number.isEmpty() || !registry.FindByNumber(number))
      throw OrdalError(QStringLiteral("协议号%1不存在！").arg(FromGbk(number)));
    document->SetAgreement(number, registry.KeyOf(number));
  } else {
    document->SetAgreement(number, document->AgreementKey());
  }

  ThrowUnlessOk(document->Save(target));
  return kExitOk;
}

const CommandRegistration kConvert(QStringLiteral("convert"), convertCommand);

}  // namespace

}  // namespace ordal::cli
