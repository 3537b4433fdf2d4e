#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "dialogs/batch_return_order_dialog.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "scripted_prompter.h"
#include "widgets/progress_dialog.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

void whenShown(const std::function<void(BatchReturnOrderDialog&)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<BatchReturnOrderDialog*>(QApplication::activeModalWidget());
    QVERIFY(dlg != nullptr);
    answer(*dlg);
  });
}

bool writeFile(StandardFormat& w, const QString& path) {
  w.FileName = path;
  w.Write();
  return w.Status == kStatusOk;
}

}  // namespace

class BatchReturnOrderDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT
 private slots:
  void init() { Begin({.configFolder = false}); }
  void cleanup() { End(); }

  void looksAsTheFormSays() {
    BatchReturnOrderDialog dlg;
    QCOMPARE(dlg.Heading(), QStringLiteral("批量开户回盘记录顺序整理"));
    QStringList labels;
    for (QLabel* l : dlg.ContentArea()->findChildren<QLabel*>()) labels << l->text();
    QCOMPARE(labels, QStringList({QStringLiteral("来盘文件："), QStringLiteral("回盘文件："),
                                  QStringLiteral("新回盘文件：")}));
    for (QLineEdit* box : {dlg.EditLaiPan, dlg.EditHuiPan, dlg.EditNewHuiPan})
      QVERIFY(box->isReadOnly());
    QCOMPARE(dlg.btnLaiPan->text(), QStringLiteral("..."));
  }

  void choosersUseTheirFiltersAndTheNewNameGetsUnderscoreOne() {
    BatchReturnOrderDialog dlg;
    prompter_->QueueFile(QStringLiteral("/data/批量/a.btk"));
    prompter_->QueueFile(QStringLiteral("/data/批量/0601.bth"));
    dlg.btnLaiPan->click();
    dlg.btnHuiPan->click();
    QCOMPARE(prompter_->AskedFilters(),
             QStringList({QStringLiteral("批量开户数据文件(*.btk)|*.btk"),
                          QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth")}));
    QCOMPARE(dlg.EditLaiPan->text(), QStringLiteral("/data/批量/a.btk"));
    QCOMPARE(dlg.EditHuiPan->text(), QStringLiteral("/data/批量/0601.bth"));
    QCOMPARE(dlg.EditNewHuiPan->text(), QStringLiteral("/data/批量/0601_1.bth"));
    // a cancelled chooser leaves the boxes as they were
    dlg.btnHuiPan->click();
    QCOMPARE(dlg.EditHuiPan->text(), QStringLiteral("/data/批量/0601.bth"));
    QCOMPARE(dlg.EditNewHuiPan->text(), QStringLiteral("/data/批量/0601_1.bth"));
  }

  void okChecksTheDataFileThenTheReturnFile() {
    BatchReturnOrderDialog dlg;
    dlg.show();
    dlg.accept();
    QVERIFY(dlg.isVisible());
    prompter_->QueueFile(QStringLiteral("/d/a.btk"));
    dlg.btnLaiPan->click();
    dlg.accept();
    QVERIFY(dlg.isVisible());
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("请录入来盘文件."), QStringLiteral("请录入回盘文件.")}));
    QCOMPARE(prompter_->ShownMessages().at(0).kind, MsgKind::Information);
    prompter_->QueueFile(QStringLiteral("/d/r.bth"));
    dlg.btnHuiPan->click();
    dlg.accept();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Paths().NewReturnFile, QStringLiteral("/d/r_1.bth"));
  }

  void cancellingTheDialogEndsTheToolQuietly() {
    whenShown([](BatchReturnOrderDialog& dlg) { dlg.reject(); });
    RunBatchHuiPanOrderTool(nullptr);
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  // The menu command end to end, with the real progress dialog.
  void theToolWritesTheReorderedFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppPaths::SetConfigDirOverride(dir.path());
    Settings::Reset();
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                        dir.filePath(QStringLiteral("ordal.ini"))));
    InstallProgressDialog();

    const QString dataFile = dir.filePath(QStringLiteral("data.btk"));
    const QString returnFile = dir.filePath(QStringLiteral("0601.bth"));
    {
      RecordTable data;
      DefineBatchLaiPanTable(data);
      for (const char* name : {"A", "B", "C"}) {
        data.Append();
        data.SetAsText(data.FieldIndex("XCLTNAM"), name);
        data.SetAsText(data.FieldIndex("XCTFIDC"), QByteArray("ID") + name);
        data.Post();
      }
      StandardFormat w;
      w.FileKind = kBatchData;
      w.PrimaryTable = &data;
      QVERIFY(writeFile(w, dataFile));
      RecordTable ok, failed;
      DefineBatchHuiPanTable(ok, true);
      DefineBatchHuiPanTable(failed, false);
      for (const char* name : {"C", "A"}) {
        ok.Append();
        ok.SetAsText(ok.FieldIndex("zCltNam"), name);
        ok.SetAsText(ok.FieldIndex("zCtfIdc"), QByteArray("ID") + name);
        ok.Post();
      }
      failed.Append();
      failed.SetAsText(failed.FieldIndex("zCltNam"), "B");
      failed.SetAsText(failed.FieldIndex("zCtfIdc"), "IDB");
      failed.Post();
      StandardFormat r;
      r.FileKind = kBatchReturn;
      r.PrimaryTable = &ok;
      r.SecondaryTable = &failed;
      QVERIFY(writeFile(r, returnFile));
    }

    prompter_->QueueFile(dataFile);
    prompter_->QueueFile(returnFile);
    whenShown([](BatchReturnOrderDialog& dlg) {
      dlg.btnLaiPan->click();
      dlg.btnHuiPan->click();
      dlg.accept();
    });
    RunBatchHuiPanOrderTool(nullptr);
    QCOMPARE(prompter_->ShownTexts(), QStringList({QStringLiteral("处理完毕")}));

    RecordTable ok, failed;
    DefineBatchHuiPanTable(ok, true);
    DefineBatchHuiPanTable(failed, false);
    StandardFormat r;
    r.FileName = dir.filePath(QStringLiteral("0601_1.bth"));
    r.FileKind = kBatchReturn;
    r.PrimaryTable = &ok;
    r.SecondaryTable = &failed;
    r.Read();
    QCOMPARE(r.Status, uint8_t(kStatusOk));
    QCOMPARE(ok.RecordCount(), 2);
    QCOMPARE(ok.TextAt(0, ok.FieldIndex("zCltNam")), QByteArray("A"));
    QCOMPARE(ok.TextAt(1, ok.FieldIndex("zCltNam")), QByteArray("C"));
    QCOMPARE(failed.RecordCount(), 1);

    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

 private:
};

QTEST_MAIN(BatchReturnOrderDialogTest)
#include "batch_return_order_dialog_test.moc"
