#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "config/association_store.h"
#include "config/association_xdg.h"
#include "config/file_association.h"
#include "config/memory_association_registry.h"
#include "dialogs/file_association_dialog.h"
#include "scripted_prompter.h"
#include "window_fixture.h"

using namespace ordal;

namespace {
const QString kProgram = QStringLiteral("/opt/ordal/bin/ordal");
}

class FileAssociationTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT
 private slots:
  void init() { Begin({.configFolder = false}); }
  void cleanup() { End(); }

  void showsTheFiveExtensionsInOrder() {
    MemoryAssociationRegistry reg;
    FileAssociationDialog dlg(reg, kProgram);
    QCOMPARE(dlg.Heading(), QStringLiteral("文件类型关联"));
    QStringList captions;
    for (QCheckBox* box : dlg.CheckBoxes) captions << box->text();
    QCOMPARE(captions, QStringList({QStringLiteral("代发数据文件 (*.agf)"),
                                    QStringLiteral("代扣数据文件 (*.agk)"),
                                    QStringLiteral("代发代扣银行返回数据文件 (*.agh)"),
                                    QStringLiteral("批量开户数据文件 (*.btk)"),
                                    QStringLiteral("批量开户银行返回数据文件 (*.bth)")}));
  }

  void loadingChecksExactlyTheAssociatedOnes() {
    MemoryAssociationRegistry reg;
    FileAssociation::Associate(reg, AssociationKinds()[0], kProgram);
    reg.SetValue(QStringLiteral(".agk"), QString(), QStringLiteral("quelmordal.agk"));
    reg.SetValue(QStringLiteral(".agh"), QString(), QStringLiteral("Other.File"));
    FileAssociationDialog dlg(reg, kProgram);
    dlg.Load();
    QList<bool> checked;
    for (QCheckBox* box : dlg.CheckBoxes) checked << box->isChecked();
    QCOMPARE(checked, QList<bool>({true, false, false, false, false}));
  }

  void okWithoutChangesWritesNothing() {
    MemoryAssociationRegistry reg;
    FileAssociation::Associate(reg, AssociationKinds()[2], kProgram);
    const int writes = reg.Writes();
    FileAssociationDialog dlg(reg, kProgram);
    dlg.Load();
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(reg.Writes(), writes);
    QCOMPARE(reg.Notifications(), 0);
  }

  void okAppliesTheChangesWithOneNotification() {
    MemoryAssociationRegistry reg;
    reg.SetValue(QStringLiteral(".agf"), QString(), QStringLiteral("Other.File"));
    FileAssociation::Associate(reg, AssociationKinds()[0], kProgram);
    FileAssociationDialog dlg(reg, kProgram);
    dlg.Load();
    dlg.CheckBoxes[0]->setChecked(false);
    dlg.CheckBoxes[3]->setChecked(true);
    dlg.CheckBoxes[4]->setChecked(true);
    dlg.accept();
    QCOMPARE(reg.Notifications(), 1);
    QCOMPARE(reg.Value(QStringLiteral(".agf"), QString()), QStringLiteral("Other.File"));
    QVERIFY(FileAssociation::IsAssociated(reg, QStringLiteral(".btk")));
    QVERIFY(FileAssociation::IsAssociated(reg, QStringLiteral(".bth")));
  }

  void cancelChangesNothing() {
    MemoryAssociationRegistry reg;
    FileAssociationDialog dlg(reg, kProgram);
    dlg.Load();
    dlg.CheckBoxes[1]->setChecked(true);
    dlg.reject();
    QCOMPARE(reg.Writes(), 0);
    QVERIFY(!reg.KeyExists(QStringLiteral(".agk")));
  }

  void aRefusedWriteIsShownAndTheDialogCloses() {
    MemoryAssociationRegistry reg;
    FileAssociationDialog dlg(reg, kProgram);
    dlg.Load();
    for (QCheckBox* box : dlg.CheckBoxes) box->setChecked(true);
    reg.RefuseWritesAfter(4);
    dlg.show();
    dlg.accept();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    QCOMPARE(prompter_->ShownMessages().at(0).kind, MsgKind::Error);
    QVERIFY(FileAssociation::IsAssociated(reg, QStringLiteral(".agf")));
  }

  // The menu command on this desktop, inside temporary XDG folders.
  void theCommandWritesTheXdgFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<FileAssociationDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg != nullptr);
      dlg->CheckBoxes[4]->setChecked(true);
      dlg->accept();
    });
    ShowFileAssociationDialog(nullptr);
    hadData ? qputenv("XDG_DATA_HOME", oldData) : qunsetenv("XDG_DATA_HOME");
    hadConfig ? qputenv("XDG_CONFIG_HOME", oldConfig) : qunsetenv("XDG_CONFIG_HOME");

    XdgAssociationRegistry reg(data, config);
    QVERIFY(FileAssociation::IsAssociated(reg, QStringLiteral(".bth")));
    QVERIFY(!FileAssociation::IsAssociated(reg, QStringLiteral(".agf")));
    QVERIFY(QFile::exists(reg.PackagePath()));
    QVERIFY(QFile::exists(reg.DesktopPath()));
    QCOMPARE(reg.Value(QStringLiteral("QUELMORDAL.bth\\Shell\\Open\\Command"), QString()),
             QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" %1"));
  }

 private:
};

QTEST_MAIN(FileAssociationTest)
#include "file_association_test.moc"
