/*
 * Runs the main window: an MDI area of document windows and the menus, tool bar and status bar
 * that act on the active one. A command goes from its QAction through route or a handler to the
 * active DocumentWindow, mostly inside Guarded, which turns exceptions into error boxes.
 * UpdateActions then works out all command states, or UpdateDocumentState just those that depend
 * on the document's contents. Files handed over by a later copy of the program wait in
 * pendingHandOvers_ until no dialog or popup is open.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "config/app_paths.h"
#include "datafiles/standard_format.h"
#include "dialogs/about_dialog.h"
#include "documents/document_window.h"
#include "formats/port_dialog.h"
#include "formats/template_command.h"
#include "history/history_switch.h"
#include "history/payee_database.h"
#include "porting/format_registry.h"
#include "records/file_kind.h"
#include "shell/document_registry.h"
#include "shell/help_window.h"
#include "shell/single_instance.h"
#include "text/ordal_error.h"
#include "widgets/app_font.h"
#include "widgets/application_title.h"
#include "widgets/icons.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

// Shows the hourglass for the scope of a long command.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // Override cursors form a stack; a copied object would restore one cursor too many.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs a document operation; an error that escapes it reaches the person as an error box
// instead of ending the program. False when it failed so.
bool Guarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const OrdalError& e) {
    // The error's own message is shown when it has one; an empty one is replaced by the general
    // text.
    CurrentPrompter().MsgBox(e.message().isEmpty() ? UnknownErrorText() : e.message(),
                             MsgKind::Error, MsgButtons::Ok);
  } catch (const std::exception&) {
    CurrentPrompter().MsgBox(UnknownErrorText(), MsgKind::Error, MsgButtons::Ok);
  }
  return false;
}

// A text box keeps the keys every text box answers: Ctrl+A selects its text, Ctrl+Z undoes
// its typing, and so on; the window's commands with those keys yield to it.
bool isEditorsOwnKey(const QWidget* widget, const QKeyEvent* key) {
  const auto* line = qobject_cast<const QLineEdit*>(widget);
  // A read-only line edit does not count as an editor, so the window's commands keep their keys
  // there.
  const bool editor = (line != nullptr && !line->isReadOnly()) ||
                      qobject_cast<const QTextEdit*>(widget) != nullptr ||
                      qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
  if (!editor) return false;
  for (const QKeySequence::StandardKey k :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo})
    if (key->matches(k)) return true;
  // Ctrl+Y belongs to the text box even where the platform's standard redo key is another one;
  // otherwise actRedo would act on the document while the person is typing.
  return key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

QString SamePathKey(const QString& fileName) {
  // "data/../a.txt" and "a.txt" give the same key. The result is compared without regard to case
  // in findByFileName.
  return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

}  // namespace

QString OpenDialogFilter() { return StandardFormat::Port().Filter(); }

int KindOfOpenEntry(int entry) {
  // The entries of the open dialog's filter count from 1. A number outside 1 to 5 leaves the kind
  // undecided, and OpenDocument then goes by the path.
  switch (entry) {
    case 1:
      return kPayrollData;
    case 2:
      return kWithholdingData;
    case 3:
      return kPayrollReturn;
    case 4:
      return kBatchData;
    case 5:
      return kBatchReturn;
    default:
      return kKindUndecided;
  }
}

// The kind of document a window shows, as the formats' commands name the documents they serve.
uint8_t DocumentKindOf(WindowKind sort) {
  switch (sort) {
    case WindowKind::Payroll:
      return kPayrollData;  // withholding documents are offered the same commands
    case WindowKind::PayrollReturn:
      return kPayrollReturn;
    case WindowKind::BatchOpening:
      return kBatchData;
    case WindowKind::BatchReturn:
      return kBatchReturn;
    default:
      return kKindUndecided;
  }
}

QString HintOf(const QString& caption) {
  // Cuts the caption before its mnemonic: "文件(&F)" gives "文件". A caption without a parenthesis is
  // returned whole.
  const qsizetype paren = caption.indexOf(QLatin1Char('('));
  return paren < 0 ? caption : caption.left(paren);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(ApplicationTitle());
  setWindowIcon(ProductIcon());
  setFont(ApplicationFont());

  area_ = new QMdiArea(this);
  area_->setObjectName(QStringLiteral("documentArea"));
  area_->setBackground(QBrush(WallpaperTile()));
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // With this order, stepping and closing follow the order in which the windows were made, not the
  // order of their last use.
  area_->setActivationOrder(QMdiArea::CreationOrder);
  setCentralWidget(area_);
  // Queued, so the command states are worked out from the event loop, after the area has finished
  // the switch.
  connect(area_, &QMdiArea::subWindowActivated, this, [this] {
    QMetaObject::invokeMethod(this, &MainWindow::UpdateActions, Qt::QueuedConnection);
  });

  // While a dialog holds up handed-over files, openHandedOver looks again every 200 ms.
  handOverTimer_.setInterval(200);
  connect(&handOverTimer_, &QTimer::timeout, this, &MainWindow::openHandedOver);

  // The order matters: menus and tool bar add the actions, the tool bar's first button shares the
  // miNew menu, and UpdateActions writes to the status panels.
  createActions();
  createMenus();
  createToolBar();
  createStatusBar();
  UpdateActions();
  // On the application object the filter sees ShortcutOverride before the focused widget can claim
  // the key.
  qApp->installEventFilter(this);
  // The function captures this window, so the destructor has to take it back.
  SetTemplateHintQuery([this] {
    DocumentWindow* active = ActiveChild();
    return active != nullptr && active->WindowClass() == WindowKind::BatchOpening;
  });
}

MainWindow::~MainWindow() {
  SetTemplateHintQuery({});
  // The document windows outlive this object's own part of the destruction (they go with
  // the area, as QWidget children): none of their signals may reach it any more.
  for (QObject* child : area_->findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  QObject::disconnect(area_, nullptr, this, nullptr);
}

QAction* MainWindow::command(const QString& caption, const char* name, const QString& icon,
                             const QKeySequence& shortcut) {
  return command(caption, QLatin1String(name), icon, shortcut);
}

QAction* MainWindow::command(const QString& caption, const QString& name, const QString& icon,
                             const QKeySequence& shortcut) {
  // The window must be the parent: UpdateActions, eventFilter and CommandRequested search its
  // direct children for commands.
  auto* action = new QAction(caption, this);
  // More than a label: withheld commands, requests from a document and EnabledWith rules find an
  // action by this name.
  action->setObjectName(name);
  if (!icon.isEmpty()) action->setIcon(CommandIcon(icon));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  action->setToolTip(HintOf(caption));
  return action;
}

void MainWindow::createActions() {
  miNewDaiFa = command(QStringLiteral("代发"), "miNewDaiFa");
  miNewDaiKou = command(QStringLiteral("代扣"), "miNewDaiKou");
  miNewBatch = command(QStringLiteral("批量开户"), "miNewBatch");
  connect(miNewDaiFa, &QAction::triggered, this, [this] { newDocument(kPayrollData); });
  connect(miNewDaiKou, &QAction::triggered, this, [this] { newDocument(kWithholdingData); });
  connect(miNewBatch, &QAction::triggered, this, [this] { newDocument(kBatchData); });

  actOpen = command(QStringLiteral("打开..."), "actOpen", QStringLiteral("open"),
                    QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(actOpen, &QAction::triggered, this, &MainWindow::openWithDialog);
  miDBFLaiPan = command(QStringLiteral("DBF格式代发代扣数据文件..."), "miDBFLaiPan");
  miDBFHuiPan = command(QStringLiteral("DBF格式银行返回文件..."), "miDBFHuiPan");
  connect(miDBFLaiPan, &QAction::triggered, this,
          [this] { openForeign(static_cast<int>(DocumentRegistry::ForeignOpen::OldDbfData)); });
  connect(miDBFHuiPan, &QAction::triggered, this,
          [this] { openForeign(static_cast<int>(DocumentRegistry::ForeignOpen::BankDbfReturn)); });
  actSave = command(QStringLiteral("保存"), "actSave", QStringLiteral("save"),
                    QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(actSave, &QAction::triggered, this, &MainWindow::saveActive);
  actClose = command(QStringLiteral("关闭"), "actClose", QStringLiteral("close"),
                     QKeySequence(Qt::CTRL | Qt::Key_F4));
  // No refresh is needed here; the destroyed handler set up in AddDocument queues one when the
  // document goes.
  connect(actClose, &QAction::triggered, area_, &QMdiArea::closeActiveSubWindow);
  actCloseAll = command(QStringLiteral("关闭全部"), "actCloseAll");
  connect(actCloseAll, &QAction::triggered, this, &MainWindow::closeAll);
  miPrint = command(QStringLiteral("打印..."), "miPrint", QStringLiteral("print"));
  connect(miPrint, &QAction::triggered, this, &MainWindow::printActive);
  actQuit = command(QStringLiteral("退出"), "actQuit");
  connect(actQuit, &QAction::triggered, this, &QWidget::close);

  miBasicInfo = command(QStringLiteral("协议号维护..."), "miBasicInfo");
  connect(miBasicInfo, &QAction::triggered, this,
          [this] { runTool(static_cast<int>(DocumentRegistry::ToolCommand::Agreements)); });
  actUndo = command(QStringLiteral("撤销"), "actUndo", QStringLiteral("undo"),
                    QKeySequence(Qt::CTRL | Qt::Key_Z));
  actRedo = command(QStringLiteral("重做"), "actRedo", QStringLiteral("redo"),
                    QKeySequence(Qt::CTRL | Qt::Key_Y));
  actCopy =
      command(QStringLiteral("复制"), "actCopy", QString(), QKeySequence(Qt::CTRL | Qt::Key_C));
  actPaste =
      command(QStringLiteral("粘贴..."), "actPaste", QString(), QKeySequence(Qt::CTRL | Qt::Key_V));
  route(actUndo, &DocumentWindow::DoUndo);
  route(actRedo, &DocumentWindow::DoRedo);
  route(actCopy, &DocumentWindow::DoCopy);
  route(actPaste, &DocumentWindow::DoPaste);
  // Ctrl+A is also select-all in a text box. There isEditorsOwnKey lets the box keep it, and
  // elsewhere in the window it adds a record.
  actAdd = command(QStringLiteral("添加..."), "actAdd", QStringLiteral("add"),
                   QKeySequence(Qt::CTRL | Qt::Key_A));
  actModify = command(QStringLiteral("修改..."), "actModify", QStringLiteral("modify"),
                      QKeySequence(Qt::CTRL | Qt::Key_M));
  actDelete = command(QStringLiteral("删除"), "actDelete", QStringLiteral("delete"));
  actClear = command(QStringLiteral("清空"), "actClear");
  route(actAdd, &DocumentWindow::DoAdd);
  route(actModify, &DocumentWindow::DoModify);
  route(actDelete, &DocumentWindow::DoDelete);
  route(actClear, &DocumentWindow::DoClear);
  actSearch = command(QStringLiteral("查找..."), "actSearch", QStringLiteral("search"),
                      QKeySequence(Qt::CTRL | Qt::Key_F));
  route(actSearch, &DocumentWindow::DoSearch);
  miSearchNext =
      command(QStringLiteral("查找下一个"), "miSearchNext", QString(), QKeySequence(Qt::Key_F3));
  route(miSearchNext, &DocumentWindow::DoSearchNext);
  actIndex = command(QStringLiteral("排序..."), "actIndex", QStringLiteral("index"));
  route(actIndex, &DocumentWindow::DoSort);

  actDownPlate = command(QStringLiteral("下载导入文件模板"), "actDownPlate");
  connect(actDownPlate, &QAction::triggered, this, &MainWindow::downloadTemplate);
  // Must run before createMenus, which places the actions collected in portActions_.
  createPortActions();

  miFileAsso = command(QStringLiteral("文件关联..."), "miFileAsso");
  connect(miFileAsso, &QAction::triggered, this,
          [this] { runTool(static_cast<int>(DocumentRegistry::ToolCommand::FileAssociation)); });
  actCheckBatch =
      command(QStringLiteral("检查本批数据"), "actCheckBatch", QString(), QKeySequence(Qt::Key_F7));
  route(actCheckBatch, &DocumentWindow::DoCheckBatch);
  miCompareBatch = command(QStringLiteral("与上期比较..."), "miCompareBatch");
  route(miCompareBatch, &DocumentWindow::DoCompareBatch);
  miKeepPayees = command(QStringLiteral("记录收款人名录"), "miKeepPayees");
  miKeepPayees->setCheckable(true);
  // Set before toggled is connected, so that reading the setting does not write it back. If
  // reading fails, an error box appears and the item stays unchecked.
  Guarded([this] { miKeepPayees->setChecked(HistorySwitch::Enabled()); });
  connect(miKeepPayees, &QAction::toggled, this,
          [](bool on) { Guarded([on] { HistorySwitch::SetEnabled(on); }); });
  miClearPayees = command(QStringLiteral("清除收款人名录..."), "miClearPayees");
  connect(miClearPayees, &QAction::triggered, this, [] {
    if (CurrentPrompter().MsgBox(QStringLiteral("确定要清除收款人名录中以前各批的全部记录吗？"),
                                 MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
      return;
    // The success message stands inside the guarded work: when Clear throws, the error box is
    // shown in its place.
    Guarded([] {
      PayeeDatabase().Clear();
      CurrentPrompter().MsgBox(QStringLiteral("收款人名录已清除."), MsgKind::Information,
                               MsgButtons::Ok);
    });
  });
  miBTHHP = command(QStringLiteral("批量开户回盘调整"), "miBTHHP");
  connect(miBTHHP, &QAction::triggered, this,
          [this] { runTool(static_cast<int>(DocumentRegistry::ToolCommand::BatchReturnOrder)); });

  miCascade = command(QStringLiteral("层叠"), "miCascade");
  connect(miCascade, &QAction::triggered, area_, &QMdiArea::cascadeSubWindows);
  miHoriTile = command(QStringLiteral("水平"), "miHoriTile");
  connect(miHoriTile, &QAction::triggered, this, [this] { tile(Qt::Horizontal); });
  miV = command(QStringLiteral("垂直"), "miV");
  connect(miV, &QAction::triggered, this, [this] { tile(Qt::Vertical); });

  miTopic = command(QStringLiteral("使用帮助"), "miTopic", QStringLiteral("help"),
                    QKeySequence(Qt::Key_F1));
  connect(miTopic, &QAction::triggered, this, &MainWindow::showHelp);
  HelpWindow::InstallShortcut();
  miAbout = command(QStringLiteral("关于..."), "miAbout");
  connect(miAbout, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::createPortActions() {
  // The order of the registry is kept in portActions_, and both the menu layout and the
  // EnabledWith rules in UpdateActions build on it.
  for (const FormatRegistry::Entry& entry : FormatRegistry::Commands()) {
    QAction* action = command(entry.Command->Caption, entry.Command->Name);
    portActions_.push_back({action, entry.Command});
    // The entry is captured by value, since the loop's reference is gone by the time the command
    // runs.
    connect(action, &QAction::triggered, this, [this, entry] {
      runOperation([entry](DocumentWindow& child) {
        return entry.Command->Direction == PortDirection::Import
                   ? child.ImportWith(*entry.Format, *entry.Command)
                   : child.ExportWith(*entry.Format, *entry.Command);
      });
    });
  }
}

QAction* MainWindow::PortCommandAction(const QString& name) const {
  for (const PortAction& port : portActions_)
    if (port.command->Name == name) return port.action;
  // An unknown name is no error; UpdateActions treats it as a command that is not enabled.
  return nullptr;
}

QMenu* MainWindow::subMenu(QMenu* parent, const QString& title) {
  // Commands that name the same menu share it. Only direct children are searched, so a menu of
  // equal title deeper down is not taken.
  for (QMenu* menu : parent->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    if (menu->title() == title) return menu;
  parent->addSeparator();
  QMenu* menu = parent->addMenu(title);
  // Remembered because UpdateActions switches this menu as a whole. It exists only once a
  // registered command names it, so the registry must hold at least one such command.
  if (title == QStringLiteral("深圳")) {
    miShenZhen = menu;
    menu->setObjectName(QStringLiteral("miShenZhen"));
  }
  return menu;
}

void MainWindow::createMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  miNew = file->addMenu(CommandIcon(QStringLiteral("new")), QStringLiteral("新建"));
  miNew->setObjectName(QStringLiteral("miNew"));
  miNew->addAction(miNewDaiFa);
  miNew->addAction(miNewDaiKou);
  miNew->addAction(miNewBatch);
  file->addAction(actOpen);
  miOpenOther = file->addMenu(QStringLiteral("打开其他"));
  miOpenOther->setObjectName(QStringLiteral("miOpenOther"));
  miOpenOther->addAction(miDBFLaiPan);
  miOpenOther->addAction(miDBFHuiPan);
  file->addSeparator();
  file->addAction(actSave);
  file->addAction(actClose);
  file->addAction(actCloseAll);
  file->addSeparator();
  file->addAction(miPrint);
  file->addSeparator();
  file->addAction(actQuit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  edit->addAction(actUndo);
  edit->addAction(actRedo);
  edit->addSeparator();
  edit->addAction(actCopy);
  edit->addAction(actPaste);
  edit->addSeparator();
  edit->addAction(miBasicInfo);
  edit->addSeparator();
  edit->addAction(actAdd);
  edit->addAction(actModify);
  edit->addAction(actDelete);
  edit->addAction(actClear);
  edit->addSeparator();
  edit->addAction(actSearch);
  edit->addAction(miSearchNext);
  edit->addSeparator();
  edit->addAction(actIndex);

  QMenu* porting = menuBar()->addMenu(QStringLiteral("导入导出(&P)"));
  porting->addAction(actDownPlate);
  QMenu* current = nullptr;
  int section = 0;
  for (const PortAction& port : portActions_) {
    // A command without a menu name goes straight into the import and export menu.
    QMenu* menu = port.command->Menu.isEmpty() ? porting : subMenu(porting, port.command->Menu);
    // Within one menu a separator marks a change of section: sections 1, 1, 2 give one before the
    // third command. When the menu itself changes none is added, as subMenu has already set a new
    // sub-menu apart.
    if (menu != current) {
      current = menu;
    } else if (port.command->Section != section) {
      menu->addSeparator();
    }
    section = port.command->Section;
    menu->addAction(port.action);
  }

  QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
  tools->addAction(miFileAsso);
  tools->addAction(miBTHHP);
  tools->addSeparator();
  tools->addAction(actCheckBatch);
  tools->addAction(miCompareBatch);
  QMenu* payees = tools->addMenu(QStringLiteral("收款人名录"));
  payees->addAction(miKeepPayees);
  payees->addAction(miClearPayees);
  // The setting as the configuration folder holds it; toggling writes it back.
  connect(payees, &QMenu::aboutToShow, this, [this] {
    // Without the blocker a changed setting would fire toggled and be written straight back.
    const QSignalBlocker quiet(miKeepPayees);
    miKeepPayees->setChecked(HistorySwitch::Enabled());
  });

  miWindow = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
  miWindow->setObjectName(QStringLiteral("miWindow"));
  miWindow->addAction(miCascade);
  miTile = miWindow->addMenu(QStringLiteral("平铺"));
  miTile->setObjectName(QStringLiteral("miTile"));
  miTile->addAction(miHoriTile);
  miTile->addAction(miV);
  // The window list is built when the menu opens, so opening, closing or renaming a document needs
  // no upkeep here.
  connect(miWindow, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);

  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  help->addAction(miTopic);
  help->addAction(miAbout);
}

void MainWindow::createToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
  bar->setObjectName(QStringLiteral("toolBar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(24, 24));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

  auto* newButton = new QToolButton(bar);
  newButton->setObjectName(QStringLiteral("btnNew"));
  newButton->setIcon(CommandIcon(QStringLiteral("new")));
  newButton->setText(QStringLiteral("新建"));
  newButton->setToolTip(HintOf(QStringLiteral("新建")));
  // The same menu object as in the file menu, so both offer the same commands in the same state.
  newButton->setMenu(miNew);
  newButton->setPopupMode(QToolButton::InstantPopup);
  newButton->setAutoRaise(true);
  bar->addWidget(newButton);
  bar->addAction(actOpen);
  bar->addAction(actSave);
  bar->addSeparator();
  bar->addAction(actUndo);
  bar->addAction(actRedo);
  bar->addSeparator();
  bar->addAction(actAdd);
  bar->addAction(actModify);
  bar->addAction(actDelete);
  bar->addSeparator();
  bar->addAction(actSearch);
  bar->addAction(actIndex);
}

void MainWindow::createStatusBar() {
  static const int widths[4] = {200, 100, 300, 50};
  // Starting texts. The constructor's call of UpdateActions empties the first three as long as no
  // document is open.
  const QString texts[4] = {QStringLiteral("文件类型"), QStringLiteral("文件状态"),
                            QStringLiteral("其他信息（金额、笔数合计）"), QString()};
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(texts[i], bar);
    // Object names count from 1 whereas StatusText counts from 0: "statusPanel3" is StatusText(2).
    panel->setObjectName(QStringLiteral("statusPanel%1").arg(i + 1));
    panel->setFixedWidth(widths[i]);
    panel->setContentsMargins(3, 0, 3, 0);
    // The third panel carries amounts and counts, hence the right alignment.
    panel->setAlignment((i == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // A line goes before each panel but the first: three lines for four panels.
    if (i > 0) {
      auto* line = new QFrame(bar);
      line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      bar->addWidget(line);
    }
    bar->addWidget(panel);
    panels_[i] = panel;
  }
}

QString MainWindow::StatusText(int panel) const {
  // A number outside 0 to 3 gives an empty text.
  return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

DocumentWindow* MainWindow::childOf(QMdiSubWindow* sub) {
  // Also nullptr when the sub-window holds something other than a DocumentWindow, so callers must
  // test the result.
  return sub == nullptr ? nullptr : qobject_cast<DocumentWindow*>(sub->widget());
}

// Uses currentSubWindow, not activeSubWindow: it still names the document while another window,
// such as a dialog, has the focus.
DocumentWindow* MainWindow::ActiveChild() const { return childOf(area_->currentSubWindow()); }

QList<DocumentWindow*> MainWindow::Children() const {
  QList<DocumentWindow*> children;
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
    if (DocumentWindow* child = childOf(sub)) children.append(child);
  }
  return children;
}

void MainWindow::route(QAction* action, BoolOperation operation) {
  // For operations that report whether they changed the document; a true result makes runOperation
  // refresh the dependent commands.
  connect(action, &QAction::triggered, this, [this, operation] {
    runOperation([operation](DocumentWindow& child) { return (child.*operation)(); });
  });
}

void MainWindow::route(QAction* action, ShowOperation operation) {
  connect(action, &QAction::triggered, this, [this, operation] {
    // For operations without a result: they run guarded, and no command state is refreshed
    // afterwards.
    if (DocumentWindow* child = ActiveChild())
      Guarded([child, operation] { (child->*operation)(); });
  });
}

void MainWindow::runOperation(const std::function<bool(DocumentWindow&)>& operation) {
  DocumentWindow* child = ActiveChild();
  if (child == nullptr) return;
  // Stays false when the operation throws, so a failed one skips the refresh.
  bool changed = false;
  Guarded([&] { changed = operation(*child); });
  if (changed) UpdateDocumentState();
}

void MainWindow::enable(QAction* action, bool on) {
  // A withheld command stays off, and the rules that follow another command see it so.
  action->setEnabled(on && !DocumentRegistry::IsWithheld(action->objectName()));
}

void MainWindow::UpdateActions() {
  DocumentWindow* active = ActiveChild();
  // Unknown stands for no active document, which switches off the rules that ask for a certain
  // kind.
  const WindowKind sort = active != nullptr ? active->WindowClass() : WindowKind::Unknown;
  const bool laiPan = sort == WindowKind::Payroll;
  const bool batchLaiPan = sort == WindowKind::BatchOpening;
  const bool anyOpen = !area_->subWindowList().isEmpty();

  // Set first because later rules read their state: actAdd follows actSave, and printing,
  // searching, sorting and arranging follow actClose. Withholding one of these two therefore
  // switches off its followers too.
  enable(actSave, laiPan || batchLaiPan);
  enable(actClose, anyOpen);
  enable(actCloseAll, anyOpen);
  panels_[0]->setText(actClose->isEnabled() && active != nullptr ? active->GetKindText()
                                                                 : QString());
  enable(miPrint, actClose->isEnabled());
  // Has to come after actSave is set, since the editing commands are derived from it.
  UpdateDocumentState();
  enable(actSearch, actClose->isEnabled());
  enable(miSearchNext, actClose->isEnabled());
  enable(actIndex, actClose->isEnabled());
  enable(actCheckBatch, active != nullptr && active->CanCheckBatch());
  enable(miCompareBatch, active != nullptr && active->CanCompareBatch());
  enable(actDownPlate, laiPan || batchLaiPan);
  // The formats' commands follow the document's kind, in menu order: a command enabled
  // with another sees that one's state.
  const uint8_t documentKind = DocumentKindOf(sort);
  bool shenZhenOffered = false;
  for (const PortAction& port : portActions_) {
    const bool offered = active != nullptr && port.command->OfferedFor(documentKind);
    // A command without EnabledWith depends on the document's kind alone. Otherwise one enabled
    // command from that list is enough.
    bool with = port.command->EnabledWith.isEmpty();
    for (const QString& other : port.command->EnabledWith)
      with = with || (PortCommandAction(other) != nullptr && PortCommandAction(other)->isEnabled());
    enable(port.action, offered && with);
    if (!port.command->Menu.isEmpty()) shenZhenOffered = shenZhenOffered || offered;
  }
  enable(miShenZhen->menuAction(), shenZhenOffered);
  enable(miCascade, actClose->isEnabled());
  enable(miTile->menuAction(), actClose->isEnabled());
  enable(miHoriTile, actClose->isEnabled());
  enable(miV, actClose->isEnabled());
  // The commands no rule governs (打开其他, the tools...) may be withheld too.
  for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!a->objectName().isEmpty() && DocumentRegistry::IsWithheld(a->objectName()))
      a->setEnabled(false);
  }
  // A sub-menu whose every command is withheld is withheld with them.
  for (QMenu* sub : {miShenZhen, miOpenOther}) {
    bool anyEnabled = false;
    for (QAction* a : sub->actions())
      anyEnabled = anyEnabled || (!a->isSeparator() && a->isEnabled());
    if (!anyEnabled) sub->menuAction()->setEnabled(false);
  }
  updateCaption();
}

void MainWindow::updateCaption() {
  QMdiSubWindow* sub = area_->currentSubWindow();
  // A maximised document shows its title in the main window, as "program - [document]"; in other
  // states the sub-window has its own title bar.
  if (sub != nullptr && sub->isMaximized() && !sub->windowTitle().isEmpty()) {
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - [") + sub->windowTitle() +
                   QLatin1Char(']'));
  } else {
    setWindowTitle(ApplicationTitle());
  }
}

void MainWindow::UpdateDocumentState() {
  DocumentWindow* active = ActiveChild();
  // Adding is allowed where saving is, which means payroll and batch opening documents; return
  // documents cannot be edited.
  enable(actAdd, actSave->isEnabled());
  // Needs at least one record besides. Deleting, clearing and copying follow this state, while
  // pasting follows actAdd, as it can fill an empty document.
  enable(actModify, actAdd->isEnabled() && active != nullptr && active->HasData());
  enable(actDelete, actModify->isEnabled());
  enable(actClear, actModify->isEnabled());
  enable(actUndo, active != nullptr && active->CanUndo());
  enable(actRedo, active != nullptr && active->CanRedo());
  // The document words its own undo and redo captions; the plain ones come back when none is
  // active.
  actUndo->setText(active != nullptr ? active->UndoText() : QStringLiteral("撤销"));
  actRedo->setText(active != nullptr ? active->RedoText() : QStringLiteral("重做"));
  enable(actCopy, actModify->isEnabled());
  enable(actPaste, actAdd->isEnabled());
  if (area_->subWindowList().isEmpty() || active == nullptr) {
    panels_[1]->clear();
    panels_[2]->clear();
  } else {
    panels_[1]->setText(active->GetFileStateText());
    panels_[2]->setText(active->GetSummaryText());
  }
}

void MainWindow::AddDocument(DocumentWindow* child) {
  // The area wraps the document in a sub-window, which becomes its parent and owner.
  QMdiSubWindow* sub = area_->addSubWindow(child);
  // Closing the sub-window deletes it and the document inside, which sets off the destroyed
  // handler below.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(child->windowIcon());
  connect(child, &DocumentWindow::WindowActivated, this, &MainWindow::UpdateActions,
          Qt::QueuedConnection);
  connect(child, &DocumentWindow::DocumentStateChanged, this, &MainWindow::UpdateDocumentState);
  connect(child, &DocumentWindow::CommandRequested, this, [this, child](const QString& name) {
    // The command would act on the active document, so a request from a window behind it is
    // dropped.
    if (child != ActiveChild()) return;
    QAction* action = findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    // Triggers the action itself, so a request follows the same path and the same enabling rules
    // as the menu.
    if (action != nullptr && action->isEnabled()) action->trigger();
  });
  connect(child, &QObject::destroyed, this, [this] {
    // Queued because the document is still being torn down at this point; by the time the states
    // are worked out it is gone.
    QMetaObject::invokeMethod(this, &MainWindow::UpdateActions, Qt::QueuedConnection);
  });
  connect(sub, &QMdiSubWindow::windowStateChanged, this, &MainWindow::updateCaption);
  connect(child, &QWidget::windowTitleChanged, this, &MainWindow::updateCaption);
  sub->showMaximized();
  area_->setActiveSubWindow(sub);
  UpdateActions();
}

void MainWindow::discard(DocumentWindow* child) {
  // A window that never got its document is dropped without the close question.
  child->SetModified(false);
  QMdiSubWindow* sub = child->SubWindow();
  if (sub != nullptr) {
    // Noted before the removal, as the sub-window is deleted just below.
    const bool wasMaximised = sub->isMaximized();
    // Taken out of the area before it is deleted, so that currentSubWindow below already names the
    // window that remains.
    area_->removeSubWindow(sub);
    // Deletes the document too, which is its child; child must not be used after this.
    delete sub;
    // The window now in front takes the place the dropped one had, as a closed one's would.
    QMdiSubWindow* front = area_->currentSubWindow();
    if (wasMaximised && front != nullptr && !front->isMaximized()) front->showMaximized();
  } else {
    delete child;
  }
  UpdateActions();
}

bool MainWindow::placeAndRead(DocumentWindow* child,
                              const std::function<bool(DocumentWindow&)>& read) {
  AddDocument(child);
  // Paints the new window at once: the read starts before control returns to the event loop, and
  // the window would stay blank until then.
  child->repaint();
  bool done = false;
  Guarded([&] { done = read(*child); });
  // A reader that returned false and one that threw end the same way: the window is discarded and
  // no half-read document remains.
  if (!done) {
    discard(child);
    return false;
  }
  UpdateActions();
  return true;
}

void MainWindow::newDocument(int kind) {
  const DocumentRegistry::WindowFactory factory = DocumentRegistry::Window(kind);
  // An empty factory means that no window is registered for this kind; the command then does
  // nothing.
  if (!factory) return;
  AddDocument(factory());
}

DocumentWindow* MainWindow::findByFileName(const QString& fileName) const {
  const QString key = SamePathKey(fileName);
  for (DocumentWindow* child : Children()) {
    // A document not yet saved has no file name and never matches.
    if (!child->FileName().isEmpty() &&
        SamePathKey(child->FileName()).compare(key, Qt::CaseInsensitive) == 0) {
      return child;
    }
  }
  return nullptr;
}

void MainWindow::OpenDocument(const QString& fileName, int kind) {
  // A file already open is brought to the front and not read again, whatever kind was asked for;
  // unsaved changes in that window stay as they are.
  if (DocumentWindow* open = findByFileName(fileName)) {
    if (QMdiSubWindow* sub = open->SubWindow()) {
      area_->setActiveSubWindow(sub);
      sub->raise();
    }
    return;
  }
  // A kind given by the caller wins. Only an undecided one is worked out from the path, and if
  // that fails too, no window is made.
  if (kind == kKindUndecided) kind = FileKindOfPath(fileName);
  if (kind == kKindUndecided) {
    CurrentPrompter().MsgBox(QStringLiteral("文件类型错误！"), MsgKind::Error, MsgButtons::Ok);
    return;
  }
  const DocumentRegistry::WindowFactory factory = DocumentRegistry::Window(kind);
  if (!factory) return;
  // Capturing fileName by reference is enough, because placeAndRead runs the reader before it
  // returns.
  placeAndRead(factory(), [&fileName](DocumentWindow& child) { return child.DoOpen(fileName); });
}

void MainWindow::openWithDialog() {
  // An empty result means that nothing was chosen. Entry 6 lies outside the five kinds that
  // KindOfOpenEntry knows, so choosing it leaves the kind to the file's path.
  const std::optional<FileChoice> choice = ChooseOpenFile(OpenDialogFilter(), 6);
  if (!choice) return;
  OpenDocument(choice->path, KindOfOpenEntry(choice->entry));
}

void MainWindow::openForeign(int command) {
  const auto which = static_cast<DocumentRegistry::ForeignOpen>(command);
  const DocumentRegistry::WindowFactory factory = DocumentRegistry::ForeignWindow(which);
  const DocumentRegistry::WindowReader read = DocumentRegistry::ForeignReader(which);
  // Both parts are needed: without the reader the window would open and stay empty.
  if (!factory || !read) return;
  placeAndRead(factory(), read);
}

void MainWindow::saveActive() {
  DocumentWindow* child = ActiveChild();
  if (child == nullptr) return;
  bool changed = false;
  Guarded([&] {
    WaitCursor wait;  // gone before an error box appears
    changed = child->DoSave();
  });
  if (changed) UpdateDocumentState();
}

void MainWindow::closeAll() {
  QList<QMdiSubWindow*> subs = area_->subWindowList(QMdiArea::CreationOrder);
  // Works on a copy of the list, newest window first. The result of close is not looked at, so a
  // window that refuses stays open and the others are still closed.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->close();
}

void MainWindow::printActive() {
  DocumentWindow* child = ActiveChild();
  if (child == nullptr) return;
  // An empty document gets a message instead of an empty preview.
  if (child->HasData()) {
    Guarded([child] { child->DoPrint(); });
  } else {
    CurrentPrompter().MsgBox(QStringLiteral("没有需要打印的数据."), MsgKind::Information,
                             MsgButtons::Ok);
  }
}

void MainWindow::runTool(int command) {
  const auto which = static_cast<DocumentRegistry::ToolCommand>(command);
  const DocumentRegistry::Tool tool = DocumentRegistry::ToolOf(which);
  if (!tool) return;
  bool changed = false;
  Guarded([&] { changed = tool(this); });
  // Of the tools only Agreements leads to a refresh, and only payroll windows take part in it.
  if (changed && which == DocumentRegistry::ToolCommand::Agreements) {
    for (DocumentWindow* child : Children()) {
      if (child->WindowClass() == WindowKind::Payroll) child->RefreshAgreements();
    }
  }
  // Runs whether or not the tool reported a change or failed.
  UpdateActions();
}

void MainWindow::downloadTemplate() {
  DocumentWindow* child = ActiveChild();
  if (child == nullptr) return;
  // The two kinds served are the ones for which UpdateActions enables actDownPlate.
  switch (child->WindowClass()) {
    case WindowKind::Payroll:
      SaveImportTemplate(kPayrollData);
      return;
    case WindowKind::BatchOpening:
      SaveImportTemplate(kBatchData);
      return;
    default:
      return;
  }
}

void MainWindow::showHelp() { HelpWindow::ShowFor(this); }

void MainWindow::showAbout() {
  AboutDialog about(this);
  about.exec();
}

void MainWindow::tile(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
    // Minimised and hidden windows neither move nor count towards the division of the area.
    if (!sub->isMinimized() && !sub->isHidden()) subs.append(sub);
  }
  if (subs.isEmpty()) return;
  const QRect area = area_->viewport()->rect();
  const int n = static_cast<int>(subs.size());
  // A tile too small for a window's header and a few grid rows is no use: cascaded, every
  // window keeps a useful size.
  for (QMdiSubWindow* sub : subs) {
    const DocumentWindow* child = childOf(sub);
    if (child == nullptr) continue;
    const QSize useful = const_cast<DocumentWindow*>(child)->UsefulSize();
    // What title bar and borders add around the document; it is added to the useful size because a
    // tile has to hold both.
    const QSize frame = sub->size() - sub->widget()->size();
    // Horizontal tiles lie on top of each other and share the height. In an area 600 high, 4
    // windows get 150 each; if one needs 180 with its frame, all are cascaded instead.
    const bool fits = orientation == Qt::Horizontal
                          ? area.height() / n >= useful.height() + frame.height()
                          : area.width() / n >= useful.width() + frame.width();
    if (!fits) {
      cascadeUsefully(subs);
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* sub = subs[i];
    // Brought back to the normal state first, since a maximised window would not take the place of
    // a tile.
    if (sub->isMaximized()) sub->showNormal();
    QRect r;
    if (orientation == Qt::Horizontal) {
      // Each edge is computed from the full height, so rounding leaves no gap. With height 100 and
      // 3 windows the tops are 0, 33 and 66 and the heights 33, 33 and 34.
      const int top = area.height() * i / n;
      r = QRect(0, top, area.width(), area.height() * (i + 1) / n - top);
    } else {
      const int left = area.width() * i / n;
      r = QRect(left, 0, area.width() * (i + 1) / n - left, area.height());
    }
    sub->setGeometry(r);
  }
}

void MainWindow::cascadeUsefully(const QList<QMdiSubWindow*>& subs) {
  // Maximised windows are restored first so that the cascade can place and size them.
  for (QMdiSubWindow* sub : subs)
    if (sub->isMaximized()) sub->showNormal();
  // The area's own cascade sets positions and sizes; the loop below then enlarges windows that
  // came out too small.
  area_->cascadeSubWindows();
  const QRect area = area_->viewport()->rect();
  for (QMdiSubWindow* sub : subs) {
    DocumentWindow* child = childOf(sub);
    if (child == nullptr) continue;
    const QSize frame = sub->size() - sub->widget()->size();
    // Never asks for more than the visible area, even when the document would like more.
    const QSize wanted = (child->UsefulSize() + frame).boundedTo(area.size());
    // Grows but never shrinks: 300 x 200 with 500 x 150 wanted becomes 500 x 200.
    sub->resize(sub->size().expandedTo(wanted));
  }
}

void MainWindow::fillWindowMenu() {
  // The list holds the separator and window entries of the last opening, so removing them leaves
  // the fixed commands of the menu in place.
  for (QAction* a : windowListActions_) {
    miWindow->removeAction(a);
    delete a;
  }
  windowListActions_.clear();
  const QList<QMdiSubWindow*> subs = area_->subWindowList(QMdiArea::CreationOrder);
  if (subs.isEmpty()) return;
  windowListActions_.append(miWindow->addSeparator());
  int number = 0;
  for (QMdiSubWindow* sub : subs) {
    ++number;
    QString text = sub->windowTitle();
    // A single & would be taken as a mnemonic mark; "A&B" has to be written "A&&B" to show as it
    // is.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Windows 1 to 9 get their digit as mnemonic, later ones show the title alone. The title is
    // filled in last, so a "%1" within it is left untouched.
    auto* item =
        miWindow->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : text);
    // Only the active window carries a mark, as in the platform's own window list.
    item->setCheckable(sub == area_->currentSubWindow());
    item->setChecked(item->isCheckable());
    connect(item, &QAction::triggered, this, [this, sub] { area_->setActiveSubWindow(sub); });
    windowListActions_.append(item);
  }
}

void MainWindow::BringToFront() {
  if (isMinimized()) {
    // Clears just the minimised flag, so a window that was maximised before comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  }
  show();
  raise();
  activateWindow();
}

void MainWindow::ReceiveHandOver(const QString& fileName) {
  BringToFront();
  // An empty name means a copy was started without a file: coming to the front is all that is
  // asked.
  if (fileName.isEmpty()) return;
  // Goes through the queue even when it could open at once, which keeps files in the order they
  // arrived.
  pendingHandOvers_.append(fileName);
  openHandedOver();
}

void MainWindow::ServeHandOvers(SingleInstance& instance) {
  connect(&instance, &SingleInstance::FileReceived, this, &MainWindow::ReceiveHandOver);
  // These two signals frame the questions asked on closing, so that no file is taken while it is
  // open whether the program stays.
  connect(this, &MainWindow::QuitAsking, &instance, &SingleInstance::HoldHandOvers);
  connect(this, &MainWindow::QuitAnswered, &instance, &SingleInstance::ReleaseHandOvers);
}

void MainWindow::openHandedOver() {
  // A file handed over while a dialog is up (a record dialog, a running read or save whose
  // worker lets messages through) waits for it to close: opening it then would run a second
  // operation inside the first one.
  if (QApplication::activeModalWidget() != nullptr ||
      QApplication::activePopupWidget() != nullptr) {
    // Started once and left running; each tick comes back here and checks again whether the dialog
    // has closed.
    if (!handOverTimer_.isActive()) handOverTimer_.start();
    return;
  }
  // Nothing is left to wait for. The loop below takes a name out of the queue before opening it,
  // so a nested call made while the file is read cannot open it twice.
  handOverTimer_.stop();
  // Its reading shows progress without taking the keys the person types elsewhere.
  const ProgressDialog::WithoutFocusScope quiet;
  while (!pendingHandOvers_.isEmpty()) OpenDocument(pendingHandOvers_.takeFirst(), kKindUndecided);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut. A widget that
  // accepts it gets the key as ordinary input, and the command would not run.
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Limited to widgets of this window, so dialogs and other windows keep their keys.
  if (widget == nullptr || widget->window() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (isEditorsOwnKey(widget, key)) return false;  // select-all, copy, undo... of a text box
  const QKeySequence pressed(key->keyCombination());
  for (const QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Disabled commands are passed over, which leaves their keys to the widget.
    if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) {
      // The event is ignored and also filtered out: the widget never sees it and cannot accept it,
      // so Qt goes on to the shortcut.
      event->ignore();  // not the widget's: the command's shortcut runs
      return true;
    }
  }
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A copy started while the questions are up waits for their answer: taken if the program
  // stays, given back (to carry on as the running copy) if it quits.
  emit QuitAsking();
  // Every window is asked first, the front one first; one refusal keeps the program, and
  // every window, as it was.
  const QList<QMdiSubWindow*> subs = area_->subWindowList(QMdiArea::StackingOrder);
  // The stacking order runs from the back to the front, so it is walked in reverse.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    DocumentWindow* child = childOf(*it);
    // This only asks; no window is closed until all have agreed, so a refusal halfway leaves
    // nothing lost.
    if (child != nullptr && !child->CloseQuery()) {
      event->ignore();
      emit QuitAnswered(false);
      return;
    }
  }
  // A file taken before the questions (still waiting for a dialog to close) has no copy left
  // to give it back to: the windows go as agreed, the program stays and opens it.
  if (!pendingHandOvers_.isEmpty()) {
    event->ignore();
    emit QuitAnswered(false);
    for (QMdiSubWindow* sub : subs) {
      // The question has been answered already; with the flag cleared, closing the window does not
      // ask again.
      if (DocumentWindow* child = childOf(sub)) child->SetModified(false);  // saved or dropped
      sub->close();
    }
    // Runs from the event loop after this close event has been dealt with, so the files open in a
    // window that is no longer closing.
    QTimer::singleShot(0, this, &MainWindow::openHandedOver);
    return;
  }
  // Sent before the close is accepted, while the hand-over connection is still there to pass the
  // answer on.
  emit QuitAnswered(true);
  event->accept();
}

}  // namespace ordal
