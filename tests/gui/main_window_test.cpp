// The main window: its commands and their enabling, opening by name and kind, the status bar.

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <set>

#include "config/app_paths.h"
#include "porting/format_registry.h"
#include "records/file_kind.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell_modal.h"
#include "shell_test_documents.h"
#include "window_fixture.h"

using namespace ordal;
using ordal::testing::TestDocument;

// Lets WindowKind travel through the test table, whose values are held as QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(ordal::WindowKind)

namespace {

// The commands whose enabled state follows the active document.
const char* const kDocumentCommands[] = {
    "actSave",   "actClose",  "actCloseAll", "miPrint",      "actAdd",       "actModify",
    "actDelete", "actClear",  "actSearch",   "miSearchNext", "actIndex",     "actDownPlate",
    "miExcelTo", "miDbfTo",   "miHuiPanTo",  "miBatchTo",    "miTextTo",     "miToExcel",
    "miToDBF",   "miToText",  "miShenZhen",  "miKovraTo",    "miKovraDelTo", "miKovraDBFTo",
    "miSZYDTo",  "miSKTXTo",  "miToKovra",   "miToKovraDel", "miToKovraDBF", "miToSZYD",
    "miToSKTX",  "miCascade", "miTile"};

// Looks the commands up by object name and returns those enabled as a set, so a comparison ignores
// order but catches one command too many as well as one too few.
std::set<QString> EnabledDocumentCommands(MainWindow& main) {
  std::set<QString> enabled;
  for (const char* name : kDocumentCommands) {
    QAction* action = main.findChild<QAction*>(QLatin1String(name));
    if (action == nullptr) {
      // Some names belong to sub-menus, such as miShenZhen. A sub-menu is enabled or disabled
      // through its menu action, so that action is read instead.
      if (auto* menu = main.findChild<QMenu*>(QLatin1String(name))) action = menu->menuAction();
    }
    // A name that matches nothing ends the run; otherwise a misspelt command would pass for a
    // disabled one.
    if (action == nullptr) qFatal("no command %s", name);
    if (action->isEnabled()) enabled.insert(QLatin1String(name));
  }
  return enabled;
}

QString Path(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

}  // namespace

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

// The main window main_ and the prompter prompter_ come from the fixture. The test documents count
// the calls that reach them, so the tests can check commands without real files or real editing.
class MainWindowTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.configFolder = false});
    // Cleared before registering, because it also drops the factories; some tests replace
    // factories with ones that refer to their own local variables, and these must not survive into
    // the next test.
    DocumentRegistry::Clear();
    // One test object serves all functions, so the pointers of the previous test, whose windows
    // are gone, have to be dropped.
    created_.clear();
    // Kinds 0 and 1 share the payroll window, 2 is the payroll return, 3 batch opening and 4 its
    // return. For instance, a .btk file or 批量开户 under 新建 leads to kind 3.
    for (int kind : {0, 1, 2, 3, 4}) {
      const WindowKind sort = kind <= 1   ? WindowKind::Payroll
                              : kind == 2 ? WindowKind::PayrollReturn
                              : kind == 3 ? WindowKind::BatchOpening
                                          : WindowKind::BatchReturn;
      // The factory keeps each document it makes in created_, so created_.last() is the newest
      // window. The sort is captured by value because it belongs to one turn of the loop.
      DocumentRegistry::RegisterWindow(kind, [this, sort] {
        auto* doc = new TestDocument(sort);
        created_.append(doc);
        return doc;
      });
    }
    // A failed check in init keeps the test function from running, so the tests may use main_
    // without checking it.
    QVERIFY(ShowMainWindow(900, 600));
  }

  void cleanup() { End(); }

  // Every command of the format registry stands in its menu under its caption and name, and
  // those menus hold nothing else but the templates and the sub-menu.
  void portMenusComeFromTheFormatRegistry() {
    // The menu is found by its title, so a changed caption fails at the QVERIFY below and not in a
    // null pointer.
    QMenu* porting = nullptr;
    for (QAction* top : main_->menuBar()->actions())
      if (top->text() == QStringLiteral("导入导出(&P)")) porting = top->menu();
    QVERIFY(porting != nullptr);
    QStringList inMenus;
    // The main porting menu is read first and the sub-menu second, so the registry has to list its
    // commands in that same order for the final comparison to hold.
    for (QMenu* menu : {porting, main_->miShenZhen})
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->menu() == nullptr && a != main_->actDownPlate)
          inMenus.append(a->objectName());
    QStringList registered;
    for (const FormatRegistry::Entry& entry : FormatRegistry::Commands()) {
      const PortCommand& c = *entry.Command;
      registered.append(c.Name);
      QAction* action = main_->findChild<QAction*>(c.Name);
      QVERIFY2(action != nullptr, qPrintable(c.Name));
      QCOMPARE(action->text(), c.Caption);
      // An entry with an empty Menu belongs directly in 导入导出; any other one belongs in the
      // sub-menu, whose title must equal the Menu text.
      QMenu* expected = c.Menu.isEmpty() ? porting : main_->miShenZhen;
      QVERIFY2(expected->actions().contains(action), qPrintable(c.Name));
      if (!c.Menu.isEmpty()) QCOMPARE(main_->miShenZhen->title(), c.Menu);
    }
    // Comparing lists and not sets also catches a command placed twice, one missing from the
    // registry, and a different order.
    QCOMPARE(inMenus, registered);
  }

  void menusHoldTheCommandsInOrder() {
    QStringList seen;
    // Walks the menus depth first and writes one line per entry, with the titles above it as a
    // prefix. It is a std::function captured by reference because a lambda cannot call itself by
    // name otherwise.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
          seen.append(path + QStringLiteral("-"));
        } else if (a->menu() != nullptr) {
          // A sub-menu gets a line of its own before its entries, so an empty sub-menu would still
          // be seen.
          seen.append(path + a->text());
          walk(a->menu(), path + a->text() + QStringLiteral(" > "));
        } else if (!a->text().startsWith(QLatin1Char('&'))) {
          // Entries whose text starts with & are left out: those are the numbered open windows,
          // such as "&1 代发1", which are not fixed commands. The shortcut is written in its
          // portable form, so the expected text does not depend on the system's language.
          seen.append(path + a->text() +
                      (a->shortcut().isEmpty() ? QString()
                                               : QStringLiteral(" [") + a->shortcut().toString() +
                                                     QStringLiteral("]")));
        }
      }
    };
    for (QAction* top : main_->menuBar()->actions()) walk(top->menu(), top->text() + " > ");
    // The whole menu bar in order, with shortcuts in brackets and "-" for a separator. Adding,
    // moving or renaming a command, or changing its key, needs the same change here.
    const QStringList expected = {"文件(&F) > 新建",
                                  "文件(&F) > 新建 > 代发",
                                  "文件(&F) > 新建 > 代扣",
                                  "文件(&F) > 新建 > 批量开户",
                                  "文件(&F) > 打开... [Ctrl+O]",
                                  "文件(&F) > 打开其他",
                                  "文件(&F) > 打开其他 > DBF格式代发代扣数据文件...",
                                  "文件(&F) > 打开其他 > DBF格式银行返回文件...",
                                  "文件(&F) > -",
                                  "文件(&F) > 保存 [Ctrl+S]",
                                  "文件(&F) > 关闭 [Ctrl+F4]",
                                  "文件(&F) > 关闭全部",
                                  "文件(&F) > -",
                                  "文件(&F) > 打印...",
                                  "文件(&F) > -",
                                  "文件(&F) > 退出",
                                  "编辑(&E) > 撤销 [Ctrl+Z]",
                                  "编辑(&E) > 重做 [Ctrl+Y]",
                                  "编辑(&E) > -",
                                  "编辑(&E) > 复制 [Ctrl+C]",
                                  "编辑(&E) > 粘贴... [Ctrl+V]",
                                  "编辑(&E) > -",
                                  "编辑(&E) > 协议号维护...",
                                  "编辑(&E) > -",
                                  "编辑(&E) > 添加... [Ctrl+A]",
                                  "编辑(&E) > 修改... [Ctrl+M]",
                                  "编辑(&E) > 删除",
                                  "编辑(&E) > 清空",
                                  "编辑(&E) > -",
                                  "编辑(&E) > 查找... [Ctrl+F]",
                                  "编辑(&E) > 查找下一个 [F3]",
                                  "编辑(&E) > -",
                                  "编辑(&E) > 排序...",
                                  "导入导出(&P) > 下载导入文件模板",
                                  "导入导出(&P) > 从Excel文件导入...",
                                  "导入导出(&P) > 从旧版DBF文件导入...",
                                  "导入导出(&P) > 从银行返回数据文件导入...",
                                  "导入导出(&P) > 从批量开户文件导入...",
                                  "导入导出(&P) > 从文本文件导入...",
                                  "导入导出(&P) > -",
                                  "导入导出(&P) > 导出到Excel文件...",
                                  "导入导出(&P) > 导出到旧版DBF文件...",
                                  "导入导出(&P) > 导出到文本文件...",
                                  "导入导出(&P) > -",
                                  "导入导出(&P) > 深圳",
                                  "导入导出(&P) > 深圳 > 从Kovra导入...",
                                  "导入导出(&P) > 深圳 > 从Kovra变长导入...",
                                  "导入导出(&P) > 深圳 > 从DBF导入...",
                                  "导入导出(&P) > 深圳 > -",
                                  "导入导出(&P) > 深圳 > 导出到Kovra...",
                                  "导入导出(&P) > 深圳 > 导出到Kovra变长...",
                                  "导入导出(&P) > 深圳 > 导出到DBF...",
                                  "导入导出(&P) > 深圳 > -",
                                  "导入导出(&P) > 深圳 > 从深圳移动导入...",
                                  "导入导出(&P) > 深圳 > 导出到深圳移动...",
                                  "导入导出(&P) > 深圳 > -",
                                  "导入导出(&P) > 深圳 > 从蛇口通讯导入...",
                                  "导入导出(&P) > 深圳 > 导出到蛇口通讯...",
                                  "工具(&T) > 文件关联...",
                                  "工具(&T) > 批量开户回盘调整",
                                  "工具(&T) > -",
                                  "工具(&T) > 检查本批数据 [F7]",
                                  "工具(&T) > 与上期比较...",
                                  "工具(&T) > 收款人名录",
                                  "工具(&T) > 收款人名录 > 记录收款人名录",
                                  "工具(&T) > 收款人名录 > 清除收款人名录...",
                                  "窗口(&W) > 层叠",
                                  "窗口(&W) > 平铺",
                                  "窗口(&W) > 平铺 > 水平",
                                  "窗口(&W) > 平铺 > 垂直",
                                  "帮助(&H) > 使用帮助 [F1]",
                                  "帮助(&H) > 关于..."};
    QCOMPARE(seen, expected);
  }

  void toolBarButtonsAndHints() {
    auto* bar = main_->findChild<QToolBar*>(QStringLiteral("toolBar"));
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->iconSize(), QSize(24, 24));
    QStringList items;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) {
        items.append(QStringLiteral("|"));
      } else if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
        // The hint is read from the button the toolbar really shows. The dots of "打开..." are kept,
        // although a tool tip Qt derives by itself from an action's text drops them.
        items.append(button->toolTip());
      }
    }
    QCOMPARE(items, (QStringList{"新建", "打开...", "保存", "|", "撤销", "重做", "|", "添加...",
                                 "修改...", "删除", "|", "查找...", "排序..."}));
    auto* newButton = main_->findChild<QToolButton*>(QStringLiteral("btnNew"));
    // The button opens the very menu that stands under 文件, so a new kind of document added there
    // appears in both places.
    QVERIFY(newButton != nullptr && newButton->menu() == main_->miNew);
    // InstantPopup opens the menu on a press anywhere on the button; there is no default command
    // that a plain click would run.
    QCOMPARE(newButton->popupMode(), QToolButton::InstantPopup);
    // The hint loses the whole bracketed access key, not just the &, so "文件(&F)" becomes "文件".
    QCOMPARE(HintOf(QStringLiteral("文件(&F)")), QStringLiteral("文件"));
    QCOMPARE(HintOf(QStringLiteral("打开...")), QStringLiteral("打开..."));
  }

  void statusPanels() {
    const int widths[4] = {200, 100, 300, 50};
    for (int i = 0; i < 4; ++i) {
      // The object names count from 1 while StatusText counts from 0, so statusPanel3 is the panel
      // read by StatusText(2).
      auto* panel = main_->findChild<QLabel*>(QStringLiteral("statusPanel%1").arg(i + 1));
      QVERIFY(panel != nullptr);
      QCOMPARE(panel->width(), widths[i]);
      // Just the third panel, which holds the count and the total, is aligned to the right.
      QCOMPARE(bool(panel->alignment() & Qt::AlignRight), i == 2);
    }
    // Nothing open: the panels are cleared by the first UpdateActions.
    for (int i = 0; i < 4; ++i) QCOMPARE(main_->StatusText(i), QString());
    // A new payroll document fills the panels with its title, its state and its totals, which
    // start at zero.
    main_->miNewDaiFa->trigger();
    QCOMPARE(main_->StatusText(0), QStringLiteral("测试1"));
    QCOMPARE(main_->StatusText(1), QStringLiteral("新文件"));
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 0  合计金额: 0.00"));
    created_.last()->Doc().SetNew(false);
    created_.last()->SetModified(true);
    // FromUnits takes whole units: 1234567 is shown as 1,234,567.00 and not as 12,345.67.
    created_.last()->ShownTotal = Currency::FromUnits(1234567);
    // ShownTotal is a plain field, so setting it tells no one; the panels are refreshed by this
    // call.
    created_.last()->NotifyDocumentState();
    QCOMPARE(main_->StatusText(1), QStringLiteral("有改动"));
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 0  合计金额: 1,234,567.00"));
  }

  // The expected sets build on one another: a base for any window, additions per kind, and the
  // commands that need records.
  void enablingFollowsTheActiveWindow_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<WindowKind>("sort");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<QStringList>("enabled");
    // These are enabled by any open window, even one of unknown kind, as the base window row
    // shows.
    const QStringList anyWindow = {"actClose",  "actCloseAll",  "miPrint",
                                   "actSearch", "miSearchNext", "actIndex",
                                   "miToExcel", "miCascade",    "miTile"};
    // A payroll window can be saved, added to and filled by imports, and it exports to DBF and
    // text as well. miShenZhen is in the set because some commands inside that sub-menu are
    // enabled.
    const QStringList laiPan =
        anyWindow + QStringList{"actSave",      "actDownPlate", "actAdd",     "miExcelTo",
                                "miTextTo",     "miDbfTo",      "miHuiPanTo", "miBatchTo",
                                "miToDBF",      "miToText",     "miShenZhen", "miKovraTo",
                                "miKovraDelTo", "miKovraDBFTo", "miSZYDTo",   "miSKTXTo"};
    // Kept apart because these need records: an empty payroll or batch window has 添加 enabled but
    // not these three.
    const QStringList modify = {"actModify", "actDelete", "actClear"};
    // A return window is read-only here: no saving, adding or importing, just exports. In the 深圳
    // sub-menu it enables the export half, where a payroll window enables the import half.
    const QStringList huiPan =
        anyWindow + QStringList{"miToDBF",      "miToText",     "miShenZhen", "miToKovra",
                                "miToKovraDel", "miToKovraDBF", "miToSZYD",   "miToSKTX"};
    // A batch window exports to text but not to DBF, and has nothing in the 深圳 sub-menu, so that
    // whole sub-menu stays disabled.
    const QStringList batch = anyWindow + QStringList{"actSave",  "actAdd",       "miExcelTo",
                                                      "miTextTo", "actDownPlate", "miToText"};
    // No window is made for this row, so its kind and its hasData value are not used.
    QTest::newRow("nothing open") << false << WindowKind::Unknown << false << QStringList();
    QTest::newRow("base window") << true << WindowKind::Unknown << true << anyWindow;
    QTest::newRow("payroll, empty") << true << WindowKind::Payroll << false << laiPan;
    QTest::newRow("payroll, records") << true << WindowKind::Payroll << true << laiPan + modify;
    QTest::newRow("return") << true << WindowKind::PayrollReturn << true << huiPan;
    QTest::newRow("batch, empty") << true << WindowKind::BatchOpening << false << batch;
    QTest::newRow("batch, records") << true << WindowKind::BatchOpening << true << batch + modify;
    // Having records does not help here: a batch return gets no more than the base set.
    QTest::newRow("batch return") << true << WindowKind::BatchReturn << true << anyWindow;
  }

  void enablingFollowsTheActiveWindow() {
    QFETCH(bool, open);
    QFETCH(WindowKind, sort);
    QFETCH(bool, hasData);
    QFETCH(QStringList, enabled);
    if (open) {
      main_->AddDocument(new TestDocument(sort, hasData));
      // The commands are recomputed by a direct call, so the comparison does not have to wait for
      // the activation of the new window.
      main_->UpdateActions();
    }
    const std::set<QString> expected(enabled.begin(), enabled.end());
    QCOMPARE(EnabledDocumentCommands(*main_), expected);
    // The commands that need no document stay available.
    for (QAction* a : {main_->actOpen, main_->miNewDaiFa, main_->actQuit, main_->miAbout}) {
      QVERIFY(a->isEnabled());
    }
  }

  void withheldCommandsStayDisabled() {
    // Withheld commands add up over calls: these four stay withheld while the loop below adds
    // more. The last two are the entries of 打开其他.
    DocumentRegistry::WithholdCommands({QStringLiteral("miToExcel"), QStringLiteral("miPrint"),
                                        QStringLiteral("miDBFLaiPan"),
                                        QStringLiteral("miDBFHuiPan")});
    // Withholds the entire content of the 深圳 sub-menu, to show that a sub-menu with nothing left
    // to offer is disabled itself.
    for (QAction* a : main_->miShenZhen->actions())
      DocumentRegistry::WithholdCommands({a->objectName()});
    // A payroll window with records would normally enable miToExcel, miPrint and the 深圳 sub-menu,
    // so finding them disabled proves that withholding wins.
    main_->AddDocument(new TestDocument(WindowKind::Payroll, true));
    main_->UpdateActions();
    QVERIFY(!main_->PortCommandAction(QStringLiteral("miToExcel"))->isEnabled());
    QVERIFY(!main_->miPrint->isEnabled());
    QVERIFY(!main_->miShenZhen->menuAction()->isEnabled());
    QVERIFY(!main_->miOpenOther->menuAction()->isEnabled());
    // What is not withheld still follows the window.
    QVERIFY(main_->PortCommandAction(QStringLiteral("miHuiPanTo"))->isEnabled());
    QVERIFY(main_->actSave->isEnabled());
  }

  void aRuleFollowingAWithheldCommandSeesItDisabled() {
    // 导出到文本文件 goes with 从Excel文件导入 or 导出到旧版DBF文件: on a return window only the
    // latter could enable it, and it is withheld.
    DocumentRegistry::WithholdCommands({QStringLiteral("miToDBF")});
    main_->AddDocument(new TestDocument(WindowKind::PayrollReturn, true));
    main_->UpdateActions();
    // Without withholding, a return window enables both of these, as the "return" row of the
    // enabling table shows. The text export has to look at the final state of the DBF export, so
    // it must be decided after the withholding of that command.
    QVERIFY(!main_->PortCommandAction(QStringLiteral("miToDBF"))->isEnabled());
    QVERIFY(!main_->PortCommandAction(QStringLiteral("miToText"))->isEnabled());
    // A withheld record command stays off when only the document state is recomputed.
    DocumentRegistry::WithholdCommands({QStringLiteral("actAdd")});
    main_->AddDocument(new TestDocument(WindowKind::Payroll, true));
    main_->UpdateActions();
    // UpdateActions has just switched 添加 off; this narrower recompute runs after it and must not
    // switch it on again because the payroll window would allow it.
    main_->UpdateDocumentState();
    QVERIFY(main_->actSave->isEnabled());
    QVERIFY(!main_->actAdd->isEnabled());
    QVERIFY(!main_->actModify->isEnabled());  // follows 添加...
  }

  void switchingAndClosingWindowsRecomputesTheCommands() {
    auto* payroll = new TestDocument(WindowKind::Payroll);
    auto* ret = new TestDocument(WindowKind::PayrollReturn);
    main_->AddDocument(payroll);
    main_->AddDocument(ret);
    QTRY_VERIFY(!main_->actSave->isEnabled());  // the return window is active
    // The commands are expected to follow the activation by themselves; unlike in the enabling
    // test, UpdateActions is not called here. The check below waits, since activation may take a
    // turn of the event loop.
    main_->DocumentArea()->setActiveSubWindow(payroll->SubWindow());
    QTRY_VERIFY(main_->actSave->isEnabled());
    QCOMPARE(main_->StatusText(0), QStringLiteral("测试1"));
    main_->actCloseAll->trigger();
    // Closing is waited for as well. Once the base command 关闭 is disabled no window counts as
    // active, and the list of children and the first panel must be empty too.
    QTRY_VERIFY(!main_->actClose->isEnabled());
    QVERIFY(main_->Children().isEmpty());
    QCOMPARE(main_->StatusText(0), QString());
  }

  void newCommandsMakeTheirWindows() {
    main_->miNewDaiFa->trigger();
    main_->miNewDaiKou->trigger();
    main_->miNewBatch->trigger();
    QCOMPARE(main_->Children().size(), 3);
    // Children lists the windows in the order they were made, so index 2 is the batch window.
    QCOMPARE(main_->Children()[2]->WindowClass(), WindowKind::BatchOpening);
    QVERIFY(main_->Children()[0]->SubWindow()->isMaximized() ||
            main_->Children()[2]->SubWindow()->isMaximized());
    // A kind whose window the program lacks does nothing.
    DocumentRegistry::Clear();
    main_->miNewBatch->trigger();
    QCOMPARE(main_->Children().size(), 3);
    QVERIFY(prompter_->ShownMessages().empty());
  }

  void commandsReachTheActiveDocument() {
    main_->miNewDaiFa->trigger();
    TestDocument* doc = created_.last();
    main_->actAdd->trigger();
    QCOMPARE(doc->adds, 1);
    main_->actSave->trigger();
    QCOMPARE(doc->saves, 1);
    // An error escaping an operation reaches the person; the program goes on.
    doc->failure = QStringLiteral("磁盘已满.");
    main_->actAdd->trigger();
    QCOMPARE(doc->adds, 2);
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("磁盘已满.")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    // Drops the recorded error, so that the next comparison sees nothing but the message of 打印.
    prompter_->Clear();
    // 打印 without data tells the person so.
    main_->miPrint->trigger();
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("没有需要打印的数据.")});
    // A document without records is an ordinary situation, so the message is information and not
    // an error like the one above.
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Information);
  }

  void editBoxKeepsItsOwnKeysOverTheCommands() {
    main_->miNewDaiFa->trigger();
    TestDocument* doc = created_.last();
    // The box is a child of the document and so sits inside the active MDI window, where the
    // shortcuts of the main window apply.
    auto* edit = new QLineEdit(doc);
    edit->setText(QStringLiteral("三月工资"));
    edit->show();
    main_->activateWindow();
    // Shortcuts are matched against the active window and the focus widget, so both have to be in
    // place before any key is sent.
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Ctrl+A selects the box's text, as in any text box; 添加 is not run.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(doc->adds, 0);
    QVERIFY(edit->hasSelectedText());
    // Ctrl+Z undoes the typing in the box, not a change of the records.
    edit->deselect();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("三月工资x"));
    // setText clears the undo history of a QLineEdit, so the x is all there is to undo and the
    // text set above comes back.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("三月工资"));
    // A command's key that no text box answers still runs the command from the box.
    int modifies = 0;
    connect(main_->actModify, &QAction::triggered, this, [&modifies] { ++modifies; });
    // Enabled by hand, because a payroll window without records leaves 修改 disabled, and a disabled
    // action does not answer its shortcut.
    main_->actModify->setEnabled(true);
    QTest::keyClick(edit, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(modifies, 1);
    // A disabled command leaves the key to the edit box.
    main_->actAdd->setEnabled(false);
    edit->deselect();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(doc->adds, 0);
    QVERIFY(edit->hasSelectedText());
    // In a dialog the edit box keeps its keys.
    main_->actAdd->setEnabled(true);
    QDialog dialog(main_.get());
    auto* inDialog = new QLineEdit(QStringLiteral("abc"), &dialog);
    // Shown without exec, so that the test keeps control and can send the keys itself.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    inDialog->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), inDialog);
    QTest::keyClick(inDialog, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(doc->adds, 0);
    QVERIFY(inDialog->hasSelectedText());
  }

  void openDocumentByExtensionAndKind() {
    QTemporaryDir dir;
    const QString btk = Path(dir, "员工.btk");
    // With the kind undecided the extension settles it: .btk gives a batch opening window. The
    // test document records the name it is asked to open, so no file has to exist in the folder.
    main_->OpenDocument(btk, kKindUndecided);
    QCOMPARE(main_->Children().size(), 1);
    QCOMPARE(created_.last()->WindowClass(), WindowKind::BatchOpening);
    QCOMPARE(created_.last()->opened, QStringList{btk});
    QVERIFY(!created_.last()->IsNewFile());

    // The same file under another letter case brings the open window to the front.
    main_->miNewDaiFa->trigger();
    QCOMPARE(main_->Children().size(), 2);
    // .btk and .BTK count as the same file: no third window appears, and the first one becomes
    // active again.
    main_->OpenDocument(Path(dir, "员工.BTK"), kKindUndecided);
    QCOMPARE(main_->Children().size(), 2);
    QCOMPARE(main_->ActiveChild(), main_->Children()[0]);

    // An entry of the open dialog decides the kind whatever the extension says; the window
    // goes away when its DoOpen refuses the file.
    QStringList refused;
    // Replaces the payroll factory from init. These documents are not added to created_, and the
    // factory refers to the local list refused, so it must not be used after this function ends.
    DocumentRegistry::RegisterWindow(kPayrollData, [&refused] {
      auto* doc = new TestDocument(WindowKind::Payroll);
      doc->acceptOpen = false;
      doc->openLog = &refused;
      return doc;
    });
    const QString txt = Path(dir, "pay.txt");
    // Entry 1 means payroll data, so the .txt file reaches a payroll window although its extension
    // says nothing of the kind.
    main_->OpenDocument(txt, KindOfOpenEntry(1));
    QCOMPARE(refused, QStringList{txt});
    // The refused window may be removed a little later, so the count is waited for. No message
    // comes from the main window on this path.
    QTRY_COMPARE(main_->Children().size(), 2);
    QVERIFY(prompter_->ShownMessages().empty());

    // Unknown extension through 所有文件.
    main_->OpenDocument(txt, KindOfOpenEntry(6));
    // Entry 6 leaves the kind to the extension and .txt stands for none, so an error is shown and
    // no window is made.
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("文件类型错误！")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    QCOMPARE(main_->Children().size(), 2);
  }

  void windowsStayMaximisedWhenOneGoesAway() {
    main_->miNewDaiFa->trigger();
    main_->miNewDaiKou->trigger();
    QVERIFY(main_->ActiveChild()->SubWindow()->isMaximized());
    // A window whose file cannot be read disappears; the one now in front stays maximised.
    DocumentRegistry::RegisterWindow(kPayrollData, [] {
      auto* doc = new TestDocument(WindowKind::Payroll);
      doc->acceptOpen = false;
      return doc;
    });
    // The new window takes the front for a moment. When it goes, the two earlier ones remain, and
    // the one that comes forward must not fall back to its normal size.
    main_->OpenDocument(QStringLiteral("/nowhere/pay.agf"), kKindUndecided);
    QTRY_COMPARE(main_->Children().size(), 2);
    QVERIFY(main_->ActiveChild() != nullptr);
    QTRY_VERIFY(main_->ActiveChild()->SubWindow()->isMaximized());
    // So does closing the front window.
    main_->actClose->trigger();
    QTRY_COMPARE(main_->Children().size(), 1);
    QVERIFY(main_->ActiveChild() != nullptr);
    QTRY_VERIFY(main_->ActiveChild()->SubWindow()->isMaximized());
  }

  void aFileHandedOverDuringADialogOpensAfterIt() {
    QTemporaryDir dir;
    const QString first = Path(dir, "a.agf");
    const QString second = Path(dir, "b.btk");
    // Starts at -1, so a callback that never ran fails the check below and cannot pass for zero
    // open windows.
    int whileOpen = -1;
    // Set up before exec, which blocks until the callback rejects the dialog.
    ordal::testing::WhenShown<QDialog>([&](QDialog* dialog) {
      main_->ReceiveHandOver(first);
      main_->ReceiveHandOver(second);
      // Runs the event loop for a while with the dialog still up, giving a file that is opened too
      // early the time to show itself.
      QTest::qWait(300);
      whileOpen = int(main_->Children().size());
      dialog->reject();
    });
    QDialog modal(main_.get());
    modal.setModal(true);
    modal.exec();
    // Checked out here and not in the callback, because a failing QCOMPARE only returns from the
    // function it stands in.
    QCOMPARE(whileOpen, 0);
    // Both files wait for the dialog to end and are then opened in the order they were handed
    // over: a.agf before b.btk.
    QTRY_COMPARE(main_->Children().size(), 2);
    QCOMPARE(main_->Children()[0]->FileName(), first);
    QCOMPARE(main_->Children()[1]->FileName(), second);
    // Without a dialog it opens at once.
    main_->ReceiveHandOver(Path(dir, "c.agh"));
    QCOMPARE(main_->Children().size(), 3);
  }

  // A file handed over while the quit question is up is not lost when the clerk answers 否:
  // the windows close, the program stays and opens the file.
  void aFileHandedOverWhileQuittingIsOpened() {
    QTemporaryDir dir;
    const QString handed = Path(dir, "late.agf");
    main_->miNewDaiFa->trigger();
    TestDocument* doc = created_.last();
    // The change makes quitting ask its question, and that question is the moment the test needs.
    doc->SetModified(true);
    // A QPointer turns null when its object is destroyed, so it can tell the old window's end from
    // a new window at the same address.
    const QPointer<TestDocument> quitting = doc;
    // Stands in for the scripted prompter and holds a real modal dialog open while the question is
    // asked, so the main window is in the state it has in front of a person. whileAsking runs
    // inside that dialog.
    class AskingPrompter : public ScriptedPrompter {
     public:
      std::function<void()> whileAsking;
      MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override {
        // Called to record the text for ShownTexts; its answer is ignored, since this prompter
        // says 否 in every case.
        ScriptedPrompter::MsgBox(text, kind, buttons);
        QDialog question;
        question.setModal(true);
        ordal::testing::WhenShown<QDialog>([this, &question](QDialog*) {
          if (whileAsking) whileAsking();
          question.reject();
        });
        // Blocks until the callback above has run whileAsking and rejected the dialog, so the file
        // arrives before the question is answered.
        question.exec();
        return MsgResult::No;
      }
    } asking;
    asking.whileAsking = [&] { main_->ReceiveHandOver(handed); };
    SetPrompter(&asking);
    // 否 would normally let the program end; close is refused here because a file arrived in the
    // meantime.
    QVERIFY(!main_->close());
    // asking is a local object, so the fixture's prompter has to be put back before it goes out of
    // scope.
    SetPrompter(prompter_.get());
    QCOMPARE(asking.ShownTexts().size(), 1);  // the quit question was asked, answered 否
    QVERIFY(main_->isVisible());
    // The one window left belongs to the file handed over; the changed document was dropped as 否
    // demands.
    QTRY_COMPARE(main_->Children().size(), 1);
    QCOMPARE(main_->Children()[0]->FileName(), handed);
    // the quitting window is gone (a new one may sit at its address)
    QTRY_VERIFY(quitting.isNull());
    // Without a handed-over file, quitting quits.
    for (DocumentWindow* child : main_->Children()) child->SetModified(false);
    QVERIFY(main_->close());
  }

  void openDialogFilterEntries() {
    // Captions and patterns alternate, so twelve parts make six entries, and the sixth caption
    // stands at index 10.
    QCOMPARE(OpenDialogFilter().split('|').size(), 12);
    QCOMPARE(OpenDialogFilter().split('|')[10], QStringLiteral("所有文件"));
    // Entries count from 1, hence the entry - 1 below. The first five give kinds 0 to 4, while
    // 所有文件 gives 6 and not 5.
    const int kinds[] = {0, 1, 2, 3, 4, 6};
    for (int entry = 1; entry <= 6; ++entry) QCOMPARE(KindOfOpenEntry(entry), kinds[entry - 1]);
  }

  void windowMenuListsTheWindows() {
    main_->miNewDaiFa->trigger();
    main_->miNewBatch->trigger();
    created_[0]->SetTitle(QStringLiteral("代发1"));
    created_[1]->SetTitle(QStringLiteral("批量开户1"));
    // The list of windows is brought up to date when the menu is about to open, so the signal is
    // sent by hand without opening it.
    emit main_->miWindow->aboutToShow();
    QStringList listed;
    bool pastSeparator = false;
    for (QAction* a : main_->miWindow->actions()) {
      if (pastSeparator) listed.append(a->text() + QLatin1String(a->isChecked() ? "*" : ""));
      // Set after the check above, so the separator itself is not listed. The menu has one
      // separator, between the fixed commands and the windows.
      pastSeparator = pastSeparator || a->isSeparator();
    }
    // The number is the access key, and the star added by this test marks the checked entry, which
    // is the active window.
    QCOMPARE(listed, (QStringList{"&1 代发1", "&2 批量开户1*"}));
    // The brackets appear because the active window is maximised and its title moves into the main
    // window's.
    QCOMPARE(main_->windowTitle(), QStringLiteral("代发代扣 - [批量开户1]"));
    // Choosing an entry activates its window.
    for (QAction* a : main_->miWindow->actions()) {
      if (a->text() == QStringLiteral("&1 代发1")) a->trigger();
    }
    QCOMPARE(main_->ActiveChild(), created_[0]);
  }

  void tilingAndCascading() {
    main_->miNewDaiFa->trigger();
    main_->miNewDaiKou->trigger();
    // The windows are laid out inside the viewport of the MDI area, so that is the size a tiled
    // window has to fill.
    const QRect area = main_->DocumentArea()->viewport()->rect();
    main_->miHoriTile->trigger();
    QMdiSubWindow* first = created_[0]->SubWindow();
    QMdiSubWindow* second = created_[1]->SubWindow();
    QCOMPARE(first->geometry().width(), area.width());
    // QRect::bottom is the last row inside the rectangle: a window from 0 with height 100 ends at
    // 99, and the next one starts at 100. The + 1 therefore means no gap and no overlap; right()
    // below works the same way.
    QCOMPARE(second->geometry().top(), first->geometry().bottom() + 1);
    main_->miV->trigger();
    QCOMPARE(first->geometry().height(), area.height());
    QCOMPARE(second->geometry().left(), first->geometry().right() + 1);
    main_->miCascade->trigger();
    // Cascaded windows are offset, so that the title bar of each one stays within reach.
    QVERIFY(second->geometry().topLeft() != first->geometry().topLeft());
    QCOMPARE(main_->windowTitle(), QStringLiteral("代发代扣"));  // nothing maximised
  }

  // 使用帮助 opens the manual in the help window; without it, an error box says so.
  void helpNeedsItsFile() {
    QTemporaryDir dir;
    // The temporary folder is empty, so the manual's start page cannot be found there.
    HelpWindow::SetManualFolder(dir.path());
    main_->miTopic->trigger();
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("没有找到帮助文件.")});
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    QVERIFY(HelpWindow::Current() == nullptr);

    HelpWindow::SetManualFolder(QString());
    main_->miTopic->trigger();
    QVERIFY(HelpWindow::Current() != nullptr);
    QCOMPARE(HelpWindow::Current()->CurrentTopic(), QStringLiteral("index.html"));
    // Still the one error from before: opening the manual adds no message. The size_t keeps both
    // sides of QCOMPARE the same type.
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    // The window is reached through a static function and not through main_, so it is deleted here
    // and cannot be found by a later test.
    delete HelpWindow::Current();
  }

  void templateIsCopiedUnderTheChosenName_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shipped");
    QTest::newRow("batch") << "miNewBatch"
                           << "员工.xlsx"
                           << "批量开户导入模板.xlsx";
    QTest::newRow("payroll") << "miNewDaiFa"
                             << "员工.xlsx"
                             << "代发代扣导入模板.xlsx";
    // The upper-case extension must be accepted and kept as typed. Withholding uses the same
    // template as payroll.
    QTest::newRow("withholding") << "miNewDaiKou"
                                 << "员工.XLSX"
                                 << "代发代扣导入模板.xlsx";
  }

  // The command saves the template of the active document's kind, shipped in the program's
  // folder, over an older file of the chosen name, and says where.
  void templateIsCopiedUnderTheChosenName() {
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, shipped);
    QTemporaryDir target;
    const QString saved = target.filePath(typed);
    QFile old(saved);
    QVERIFY(old.open(QIODevice::WriteOnly));  // replaced without a trace
    // Long filler makes leftovers visible: if a shorter template were written without cutting the
    // old file, some x would remain at the end and the byte comparison would fail.
    old.write(QByteArray(20000, 'x'));
    old.close();
    // The expected content comes from the source tree, so the test compares with the template
    // itself and needs no change when that is edited.
    QFile source(QStringLiteral(ORDAL_SOURCE_DIR "/data/") + shipped);
    QVERIFY(source.open(QIODevice::ReadOnly));

    // The new document becomes the active one, and its kind decides which template the command
    // below saves.
    main_->findChild<QAction*>(command)->trigger();
    QVERIFY(main_->actDownPlate->isEnabled());
    // Answers the save dialog; the existing file is then replaced without a further question from
    // the program.
    prompter_->QueueFile(saved);
    main_->actDownPlate->trigger();
    QFile copy(saved);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), source.readAll());
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("模板已保存到 ") + saved});
    QCOMPARE(prompter_->AskedFilters(), QStringList{QStringLiteral("Excel文件(*.xlsx)|*.xlsx")});
  }

  void quittingAsksEveryChangedWindow() {
    main_->miNewDaiFa->trigger();
    created_.last()->SetTitle(QStringLiteral("代发1"));
    created_.last()->SetModified(true);
    main_->miNewDaiKou->trigger();
    created_.last()->SetTitle(QStringLiteral("代扣1"));
    created_.last()->SetModified(true);
    main_->miNewBatch->trigger();  // unchanged: not asked
    // 否 for the front window, 取消 for the next: the program and both windows stay.
    prompter_->QueueAnswer(MsgResult::No);
    prompter_->QueueAnswer(MsgResult::Cancel);
    QVERIFY(!main_->close());
    // 否 for 代扣1 has not closed its window: nothing is closed until every question is answered, so
    // a later 取消 still keeps everything.
    QCOMPARE(main_->Children().size(), 3);
    QCOMPARE(prompter_->ShownTexts(),
             (QStringList{"是否保存对 代扣1 的修改？", "是否保存对 代发1 的修改？"}));
    // 是 saves, 否 drops: the program ends.
    prompter_->QueueAnswer(MsgResult::Yes);
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(main_->close());
    QCOMPARE(created_[1]->saves, 1);
    QCOMPARE(created_[0]->saves, 0);
  }

 private:
  // Documents made by the factories of init, oldest first. The list does not own them, and a
  // pointer is no longer valid once its window has been destroyed. Documents a test makes with new
  // are not in it.
  QList<TestDocument*> created_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
