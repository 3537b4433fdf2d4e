// ordal-cli export: the document windows' exports without a window. A data file goes to Excel,
// text or the old DBF by the target's extension; a return file writes its succeeded records to
// the target and its failed ones to --fail-target, or answers the Shenzhen source files it is
// the bank's return to (Kovra, Shenzhen Mobile, Shekou), as the return window does.
//
// Every export is written into a private folder first and moved onto its targets only when the
// operator has succeeded, all targets together: a failed export leaves no new file behind and
// every earlier one as it was, and an answer never leaves half-written copies of its source.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "cli_app.h"
#include "cli_commands.h"
#include "cli_datafile.h"
#include "cli_output.h"
#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "feedback/scripted_progress.h"
#include "porting/dbf_format.h"
#include "porting/dbf_return.h"
#include "porting/excel_format.h"
#include "porting/format_registry.h"
#include "porting/kovra_format.h"
#include "porting/shekou_format.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal::cli {

namespace {

// The export a format offers; every format the command line exports has one.
const PortCommand& exportOf(const PortFormat& format) {
  if (const PortCommand* command = format.FirstCommand(PortDirection::Export)) return *command;
  throw UsageError(FormatRegistry::UnknownFormatMessage(format.ShortName(), PortDirection::Export));
}

const PortFormat& formatOfWord(const QString& word) {
  const PortFormat* format = FormatRegistry::Find(word);
  if (!format || !FormatRegistry::ShortNames(PortDirection::Export).contains(word))
    throw UsageError(FormatRegistry::UnknownFormatMessage(word, PortDirection::Export));
  return *format;
}

const PortFormat& formatOfTarget(const QString& target) {
  if (const PortFormat* format = FormatRegistry::ByExtension(target, PortDirection::Export))
    return *format;
  throw UsageError(QStringLiteral("cannot tell the format of %1: give --format").arg(target));
}

// Answers are made from the source files a return answers, and written beside them.
bool isAnswer(const PortFormat& f) { return exportOf(f).Takes(PortOption::SourcePair); }

// The exports each kind's window offers.
bool offers(uint8_t kind, const PortFormat& f) { return exportOf(f).OfferedFor(kind); }

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

bool samePath(const QString& a, const QString& b) {
  return absolute(a).compare(absolute(b), Qt::CaseInsensitive) == 0;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(absolute(path)); }

// The private folder an export is written into, and what becomes of its files.
class ScratchExport {
 public:
  ScratchExport() : dir_(QDir::tempPath() + QStringLiteral("/ordal-export-XXXXXX")) {
    if (!dir_.isValid())
      throw OrdalError(QStringLiteral("无法创建临时目录 %1: %2")
                           .arg(QDir::toNativeSeparators(QDir::tempPath()), dir_.errorString()));
  }

  // Where the operator finds a copy of a source file, under the name it looks for.
  QString Source(const QString& real, const QString& name) {
    const QString path = dir_.filePath(name);
    mapped_.push_back({path, real});
    if (QFileInfo::exists(real) && !QFile::copy(real, path))
      throw OrdalError(QStringLiteral("无法打开文件 %1.").arg(shown(real)));
    return path;
  }
  // Where the operator writes what goes to `target`: under the target's own name, made unique
  // when two targets in different folders share it.
  QString Output(const QString& target) {
    const QString name = QFileInfo(target).fileName();
    QString file = name;
    for (int n = 2; taken(file); ++n) file = QStringLiteral("%1-%2").arg(n).arg(name);
    return Output(target, file);
  }
  // Where an operator that names its output itself writes what goes to `target`.
  QString Output(const QString& target, const QString& name) {
    const QString path = dir_.filePath(name);
    mapped_.push_back({path, target});
    outputs_.push_back({path, target});
    return path;
  }
  // A path the operator derives itself, shown as the file it stands for.
  void Alias(const QString& scratch, const QString& real) { mapped_.push_back({scratch, real}); }

  // The operator's message about its files, naming the clerk's files instead.
  QString Shown(QString message) const {
    std::vector<Mapping> byLength = mapped_;
    std::sort(byLength.begin(), byLength.end(), [](const Mapping& a, const Mapping& b) {
      return a.scratch.size() > b.scratch.size();
    });
    for (const Mapping& m : byLength) {
      message.replace(QDir::toNativeSeparators(m.scratch), shown(m.real));
      message.replace(m.scratch, shown(m.real));
    }
    return message;
  }

  // Every output is complete beside its target before the first target is replaced.
  QStringList Place() {
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const Mapping& o : outputs_) {
      QFile in(o.scratch);
      if (!in.open(QIODevice::ReadOnly))
        throw OrdalError(
            QStringLiteral("无法写入文件 %1: %2").arg(shown(o.real), in.errorString()));
      auto out = std::make_unique<QSaveFile>(o.real);
      if (!out->open(QIODevice::WriteOnly))
        throw OrdalError(
            QStringLiteral("无法写入文件 %1: %2").arg(shown(o.real), out->errorString()));
      while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
        if (out->write(chunk) != chunk.size()) break;
      }
      if (in.error() != QFileDevice::NoError || out->error() != QFileDevice::NoError)
        throw OrdalError(QStringLiteral("无法写入文件 %1: %2")
                             .arg(shown(o.real), out->error() != QFileDevice::NoError
                                                     ? out->errorString()
                                                     : in.errorString()));
      files.push_back(std::move(out));
    }
    QStringList written;
    for (size_t i = 0; i < files.size(); ++i) {
      if (!files[i]->commit())
        throw OrdalError(QStringLiteral("无法写入文件 %1: %2")
                             .arg(shown(outputs_[i].real), files[i]->errorString()));
      written.append(shown(outputs_[i].real));
    }
    return written;
  }

  QString Folder() const { return dir_.path() + QLatin1Char('/'); }
  QString Path() const { return dir_.path(); }

 private:
  struct Mapping {
    QString scratch, real;
  };
  bool taken(const QString& name) const {
    for (const Mapping& m : mapped_)
      if (QFileInfo(m.scratch).fileName().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  QTemporaryDir dir_;
  std::vector<Mapping> mapped_;
  std::vector<Mapping> outputs_;
};

// A target the dialog would not let the person choose: one that cannot be replaced, or one in
// a folder that is not there. Nor is a source file ever written over.
void checkTarget(const QString& target, bool pairForm, const QStringList& sources) {
  for (const QString& source : sources)
    if (samePath(target, source))
      throw OrdalError(QStringLiteral("不能写入源文件 %1。").arg(shown(source)));
  const QFileInfo info(target);
  if (!info.absoluteDir().exists())
    throw OrdalError(
        QStringLiteral("目录 \"%1\" 不存在！").arg(QDir::toNativeSeparators(info.absolutePath())));
  if (const std::optional<QString> why = ReplaceRefusal(target)) {
    if (pairForm) throw OrdalError(QStringLiteral("无法替换原有文件：") + shown(target));
    throw OrdalError(QStringLiteral("无法替换原有文件: %1").arg(*why));
  }
}

struct ExportRequest {
  QString source;
  uint8_t kind = kKindUndecided;
  const PortFormat* format = nullptr;
  std::optional<QString> target, failTarget, answerSource;
  std::optional<char> separator;
  bool succ = true, fail = false;
};

// Runs the operator without a window; its failure message names the clerk's files.
void run(FileFormat& op, bool write, const ScratchExport* scratch = nullptr) {
  ScriptedProgress progress;
  const bool done = write ? PortFormat::Write(op, progress) : PortFormat::Read(op, progress);
  PrintNotices(op.Notices);
  if (done) return;
  const QString why = PortFormat::ErrorText(op);
  throw OrdalError(scratch && op.Status == kStatusFailed ? scratch->Shown(why) : why);
}

QStringList writeAndPlace(FileFormat& op, ScratchExport& scratch) {
  run(op, true, &scratch);
  return scratch.Place();
}

// The answer's source as the window's dialog checks it; returns the folder or the summary file.
QString checkAnswerSource(const ExportRequest& r) {
  const QString& given = *r.answerSource;
  if (r.format == &ShekouFormat::Port()) {
    const QFileInfo info(given);
    if (info.isFile()) return absolute(given);
    if (!info.isDir()) throw OrdalError(QStringLiteral("指定的目录不存在！"));
    const QString found = DbfFormat::FindInFolder(CompleteFolderText(absolute(given)),
                                                  ShekouFormat::SourceFileName());
    if (found.isEmpty()) throw OrdalError(QStringLiteral("指定的目录下不存在Quelm.dbf文件！"));
    return found;
  }
  PortFileInfo info;
  info.ForRead = 0;
  info.Option = kPortFolderMode;
  info.DefaultExt = exportOf(*r.format).DefaultExtension;
  const bool folder = IsFolderPickMode(info);
  const QString text = folder ? CompleteFolderText(absolute(given)) : absolute(given);
  if (const std::optional<QString> refusal = CheckPortEntry(info, text)) throw OrdalError(*refusal);
  return text;
}

QStringList writeAnswer(const ExportRequest& r, RecordTable* succeeded, RecordTable* failed) {
  const QString source = checkAnswerSource(r);
  ScratchExport scratch;
  PortSettings settings;
  if (r.format == &ShekouFormat::Port()) {
    const QString folder = QFileInfo(source).absolutePath() + QLatin1Char('/');
    scratch.Source(source, ShekouFormat::SourceFileName());
    const QString succTarget = r.target ? *r.target : folder + DbfFormat::SucceededFileName();
    const QString failTarget = r.failTarget ? *r.failTarget : folder + DbfFormat::FailedFileName();
    if (samePath(succTarget, failTarget))
      throw OrdalError(QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！"));
    for (const QString& t : {succTarget, failTarget}) checkTarget(t, true, {r.source, source});
    settings.FileName = scratch.Output(succTarget);
    settings.SecondFileName = scratch.Output(failTarget);
  } else {
    // A pair by its summary file; the other forms by the folder of "Head" and "Data".
    const QString ext = exportOf(*r.format).DefaultExtension;
    if (ext == QLatin1String(".ttl")) {
      const QFileInfo summary(source);
      const QString folder = summary.absolutePath() + QLatin1Char('/');
      const QString detailName = QFileInfo(KovraFormat::DetailNameOf(source)).fileName();
      const QString foundDetail = DbfFormat::FindInFolder(folder, detailName);
      const QString scratchSummary = scratch.Source(source, summary.fileName());
      scratch.Source(foundDetail.isEmpty() ? folder + detailName : foundDetail,
                     foundDetail.isEmpty() ? detailName : QFileInfo(foundDetail).fileName());
      const QString answerSummary = KovraFormat::AnswerSummaryName(source);
      const QString answerDetail = KovraFormat::DetailNameOf(answerSummary);
      for (const QString& t : {answerSummary, answerDetail})
        checkTarget(t, true, {r.source, source, KovraFormat::DetailNameOf(source)});
      const QString scratchAnswer = KovraFormat::AnswerSummaryName(scratchSummary);
      scratch.Output(answerSummary, QFileInfo(scratchAnswer).fileName());
      scratch.Output(answerDetail, QFileInfo(KovraFormat::DetailNameOf(scratchAnswer)).fileName());
      settings.FileName = scratchSummary;
    } else {
      for (const QString& part : {QStringLiteral("Head"), QStringLiteral("Data")}) {
        const QString found = DbfFormat::FindInFolder(source, part + ext);
        scratch.Source(found.isEmpty() ? source + part + ext : found,
                       found.isEmpty() ? part + ext : QFileInfo(found).fileName());
      }
      for (const QString& part : {QStringLiteral("Head_H"), QStringLiteral("Data_H")}) {
        checkTarget(source + part + ext, true, {r.source});
        scratch.Output(source + part + ext, part + ext);
      }
      settings.FileName = scratch.Folder();
    }
  }
  // Anything else the operator names stands in the source's folder.
  scratch.Alias(
      scratch.Path(),
      QDir::cleanPath(QFileInfo(source).isDir() ? source : QFileInfo(source).absolutePath()));
  std::unique_ptr<FileFormat> op = r.format->NewWriter(kPayrollReturn, settings);
  op->PrimaryTable = succeeded;
  op->SecondaryTable = failed;
  return writeAndPlace(*op, scratch);
}

QStringList writeExport(const ExportRequest& r, RecordTable* first, RecordTable* second) {
  const bool isReturn = r.kind == kPayrollReturn || r.kind == kBatchReturn;
  const bool pair = isReturn && r.format != &ExcelFormat::Port();
  if (r.format == &ExcelFormat::Port() && r.target &&
      QFileInfo(*r.target).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
    const QString xlsx = r.target->left(r.target->size() - 4) + QStringLiteral(".xlsx");
    throw OrdalError(
        QStringLiteral("本程序不能写入.xls格式的Excel文件，只能写入.xlsx格式，请改为 %1。")
            .arg(QDir::toNativeSeparators(xlsx)));
  }
  if (pair && r.succ && r.fail && samePath(*r.target, *r.failTarget))
    throw OrdalError(QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！"));
  if (r.succ) checkTarget(*r.target, pair, {r.source});
  if (pair && r.fail) checkTarget(*r.failTarget, true, {r.source});

  ScratchExport scratch;
  PortSettings settings;
  settings.Separator = r.separator;
  if (r.succ) settings.FileName = scratch.Output(*r.target);
  if (pair && r.fail) settings.SecondFileName = scratch.Output(*r.failTarget);
  std::unique_ptr<FileFormat> op = r.format->NewWriter(r.kind, settings);
  op->PrimaryTable = r.succ ? first : nullptr;
  op->SecondaryTable = pair && !r.fail ? nullptr : second;

  return writeAndPlace(*op, scratch);
}

// 打开其他 › DBF格式银行返回文件: the bank's pair STK1.dbf and STK2.dbf in a folder, read into a
// return document as the return window reads it.
std::unique_ptr<Document> loadDbfReturn(const QString& folder) {
  const QString dir = CompleteFolderText(absolute(folder));
  const std::optional<DbfFormat::ReturnPair> pair = DbfFormat::FindReturnPair(dir);
  if (!pair) throw OrdalError(DbfFormat::NoReturnPairMessage(QDir::toNativeSeparators(dir)));
  auto file = std::make_unique<Document>(kPayrollReturn);
  DbfFormat op;
  op.FileKind = kPayrollReturn;
  op.PrimaryTable = &file->Table(0);
  op.SecondaryTable = &file->Table(1);
  op.FileName = pair->Succeeded;
  op.SecondFileName = pair->Failed;
  run(op, false);
  ZeroMissingTransacted(file->Table(1));
  return file;
}

int exportCommand(const QStringList& arguments) {
  QStringList args = arguments;
  ExportRequest r;
  r.target = TakeOption(args, QStringLiteral("-o"));
  r.failTarget = TakeOption(args, QStringLiteral("--fail-target"));
  r.answerSource = TakeOption(args, QStringLiteral("--source"));
  const std::optional<QString> format = TakeOption(args, QStringLiteral("--format"));
  const std::optional<QString> separator = TakeOption(args, QStringLiteral("--separator"));
  const std::optional<QString> part = TakeOption(args, QStringLiteral("--part"));
  const std::optional<QString> kindOption = TakeOption(args, QStringLiteral("--kind"));
  if (args.size() != 1) throw UsageError(QStringLiteral("export needs one SOURCE"));
  r.source = args[0];
  const bool dbfPair = QFileInfo(r.source).isDir();
  if (dbfPair && kindOption)
    throw UsageError(QStringLiteral("a folder holds a DBF return: no --kind"));
  r.kind = dbfPair ? uint8_t(kPayrollReturn) : KindFor(r.source, kindOption);
  const bool isReturn = r.kind == kPayrollReturn || r.kind == kBatchReturn;
  if (format) {
    r.format = &formatOfWord(*format);
  } else if (r.target || r.failTarget) {
    r.format = &formatOfTarget(r.target ? *r.target : *r.failTarget);
  } else {
    throw UsageError(QStringLiteral("export needs -o TARGET (or --format with --source)"));
  }
  const PortCommand& command = exportOf(*r.format);
  if (!offers(r.kind, *r.format))
    throw UsageError(QStringLiteral(".%1 files have no %2 export")
                         .arg(ExtensionOf(r.kind), r.format->ShortName()));
  if (separator) {
    if (!command.Takes(PortOption::Separator))
      throw UsageError(QStringLiteral("--separator applies to text files"));
    r.separator = SeparatorOption(*separator);
  }
  if (r.answerSource && !isAnswer(*r.format))
    throw UsageError(QStringLiteral("--source applies to the answers (kovra-*, mobile, shekou)"));

  const bool pair =
      isReturn && command.Takes(PortOption::FailedFile) && !command.Takes(PortOption::SourcePair);
  if (part && !pair)
    throw UsageError(QStringLiteral("--part applies to the text and DBF exports of a return"));
  if (isAnswer(*r.format)) {
    if (!r.answerSource)
      throw UsageError(QStringLiteral("an answer needs --source: the file or folder it answers"));
    if (!command.Takes(PortOption::FailedFile) && (r.target || r.failTarget))
      throw UsageError(QStringLiteral(
          "a Kovra or Shenzhen Mobile answer is written beside its source: give no -o"));
  } else if (pair) {
    r.fail = true;
    if (part) {
      if (*part == QLatin1String("succ"))
        r.fail = false;
      else if (*part == QLatin1String("fail"))
        r.succ = false;
      else if (*part != QLatin1String("all"))
        throw UsageError(QStringLiteral("--part must be succ, fail or all"));
    }
    if (r.succ && !r.target) throw UsageError(QStringLiteral("the succeeded records need -o"));
    if (r.fail && !r.failTarget)
      throw UsageError(QStringLiteral("the failed records need --fail-target"));
    if (!r.succ && r.target) throw UsageError(QStringLiteral("--part fail writes no -o"));
    if (!r.fail && r.failTarget)
      throw UsageError(QStringLiteral("--part succ writes no --fail-target"));
  } else {
    if (!r.target) throw UsageError(QStringLiteral("export needs -o TARGET"));
    if (r.failTarget)
      throw UsageError(
          QStringLiteral("--fail-target applies to the text and DBF exports of a "
                         "payroll return"));
  }

  // The reader would name a missing file in the platform's words.
  if (!dbfPair && !QFileInfo(r.source).isFile())
    throw OrdalError(QStringLiteral("文件 %1 不存在！").arg(QDir::toNativeSeparators(r.source)));
  const std::unique_ptr<Document> file =
      dbfPair ? loadDbfReturn(r.source) : LoadDataFile(r.source, r.kind);
  const QStringList written = isAnswer(*r.format)
                                  ? writeAnswer(r, file->TableOrNull(0), file->TableOrNull(1))
                                  : writeExport(r, file->TableOrNull(0), file->TableOrNull(1));
  QByteArray json = "{\"written\": [";
  for (qsizetype i = 0; i < written.size(); ++i) {
    if (i > 0) json += ", ";
    json += JsonString(written[i]);
  }
  PrintOut(json + "]}\n");
  return kExitOk;
}

const CommandRegistration registration(QStringLiteral("export"), exportCommand);

}  // namespace

}  // namespace ordal::cli
