// 下载导入文件模板: which template, where it is saved, and every reason it is not.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formats/template_command.h"
#include "porting/excel_template.h"
#include "records/file_kind.h"
#include "scripted_prompter.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

QByteArray ContentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// QVERIFY leaves only this helper when opening fails: the test is marked failed, but the caller
// runs on. The content reaches the disk when f goes out of scope, before the caller continues.
void WriteFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
}

}  // namespace

// The data folder holds the templates and the target folder takes the saved copy. Keeping them
// apart lets a listing of the target show just what the command left there.
class TemplateCommandTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Runs before each data row, so a template removed or a folder made by one row is gone in the
  // next.
  void init() {
    Begin({.configFolder = false});
    data_ = std::make_unique<QTemporaryDir>();
    target_ = std::make_unique<QTemporaryDir>();
    // The two contents differ, so the bytes of a saved copy tell which template it came from.
    WriteFile(data_->filePath(LaiPanTemplateFileName()), "PK payroll template");
    WriteFile(data_->filePath(BatchTemplateFileName()), "PK batch template");
  }
  void cleanup() { End(); }

  void savesTheTemplateOfTheKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("payroll") << int(kPayrollData) << QByteArray("PK payroll template");
    // Withholding shares the payroll template; only batch has its own.
    QTest::newRow("withholding") << int(kWithholdingData) << QByteArray("PK payroll template");
    QTest::newRow("batch") << int(kBatchData) << QByteArray("PK batch template");
  }

  void savesTheTemplateOfTheKind() {
    QFETCH(int, kind);
    QFETCH(QByteArray, content);
    const QString saved = target_->filePath(QStringLiteral("员工.xlsx"));
    // The answer has to be queued before the command runs, since it asks for the file name during
    // the call.
    prompter_->QueueFile(saved);
    QVERIFY(SaveImportTemplate(kind, data_->path()));
    QCOMPARE(ContentOf(saved), content);
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("模板已保存到 ") + saved});
    // The comparison above has proved that there is exactly one message, so index 0 exists.
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Information);
  }

  // Each refusal says why and leaves the file of the chosen name as it was.
  void refusesWithTheReason_data() {
    QTest::addColumn<QString>("typed");  // relative to the target folder
    QTest::addColumn<bool>("templateThere");
    QTest::addColumn<QString>("message");  // %1: the chosen file, %2: the template
    QTest::newRow("xls name") << "员工.xls" << true
                              << "模板是 .xlsx 格式的工作簿，不能保存为 %1，请使用扩展名 .xlsx。";
    QTest::newRow("no template") << "员工.xlsx" << false
                                 << "没有找到导入文件模板 %2，请重新安装本程序。";
    QTest::newRow("no folder") << "无此目录/员工.xlsx" << true
                               << "无法保存模板到 %1：文件夹不存在。";
    QTest::newRow("a folder of that name")
        << "同名目录.xlsx" << true << "无法写入文件 %1: 目标是一个文件夹，不是普通文件";
  }

  void refusesWithTheReason() {
    QFETCH(QString, typed);
    QFETCH(bool, templateThere);
    QFETCH(QString, message);
    const QString source = data_->filePath(LaiPanTemplateFileName());
    // The payroll template is the one to remove because the call below asks for kPayrollData; the
    // batch template stays.
    if (!templateThere) QVERIFY(QFile::remove(source));
    // Made for every row, though only the last one chooses it, so it counts in the listing at the
    // end.
    QVERIFY(QDir(target_->path()).mkdir(QStringLiteral("同名目录.xlsx")));
    const QString chosen = target_->filePath(typed);
    // True for the first row only: "员工.xlsx" does not end with ".xls". The older content shows
    // later whether the refusal touched the file.
    if (typed.endsWith(QStringLiteral(".xls"))) WriteFile(chosen, "older");
    prompter_->QueueFile(chosen);
    QVERIFY(!SaveImportTemplate(kPayrollData, data_->path()));
    QCOMPARE(
        prompter_->ShownTexts(),
        QStringList{
            message.replace(QStringLiteral("%1"), chosen).replace(QStringLiteral("%2"), source)});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    if (typed.endsWith(QStringLiteral(".xls"))) QCOMPARE(ContentOf(chosen), QByteArray("older"));
    // Nothing else appeared in the target folder (no half-written copy either).
    const QStringList left =
        QDir(target_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The folder made above is always there, giving 1; the .xls row adds its older file, giving 2.
    // A missing folder created by the command would also raise the count.
    QCOMPARE(left.size(), typed.endsWith(QStringLiteral(".xls")) ? 2 : 1);
  }

  void cancellingSaysNothing() {
    // An empty optional stands for a file dialog that was cancelled.
    prompter_->QueueFile(std::nullopt);
    QVERIFY(!SaveImportTemplate(kBatchData, data_->path()));
    QVERIFY(prompter_->ShownTexts().isEmpty());
    // No template for the return kinds: not even the file is asked.
    QVERIFY(!SaveImportTemplate(kPayrollReturn, data_->path()));
    // The one question comes from the cancelled batch call; a second would mean that the return
    // kind asked too.
    QCOMPARE(prompter_->AskedFilters().size(), 1);
  }

 private:
  std::unique_ptr<QTemporaryDir> data_;
  std::unique_ptr<QTemporaryDir> target_;
};

QTEST_MAIN(TemplateCommandTest)
#include "template_command_test.moc"
