#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace ordal {

class DocumentWindow;
class SingleInstance;
struct PortCommand;

// The program's one window: menus, tool bar and status bar around the document area. Every
// command reaches the active document window through the operations of DocumentWindow, and the
// enabled state of the commands follows the sort of that window.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a file in a new document window of its kind (kKindUndecided: by the
  // extension), or brings the window that already shows it to the front.
  void OpenDocument(const QString& fileName, int kind);
  // Places a new document window in the document area, maximised, and makes it active.
  void AddDocument(DocumentWindow* child);

  DocumentWindow* ActiveChild() const;
  // The action of a format's command by the command's name (as the format registry names it).
  QAction* PortCommandAction(const QString& name) const;
  // The document windows in the order of the window list.
  QList<DocumentWindow*> Children() const;
  QMdiArea* DocumentArea() const { return area_; }
  QString StatusText(int panel) const;  // panel 0 to 3

  // A running copy handed over a file: come to the front and open it (once no dialog is
  // up).
  void ReceiveHandOver(const QString& fileName);
  // Opens what the running copy receives; while the quit questions are up, hand-overs wait
  // for their answer, and a quit gives them back to their copies.
  void ServeHandOvers(SingleInstance& instance);
  void BringToFront();
  // 关闭全部: closes every document window, the last in the window list first; a window
  // whose close question is answered with 取消 stays.
  void closeAll();

 public slots:
  void UpdateActions();
  void UpdateDocumentState();

 signals:
  void QuitAsking();
  void QuitAnswered(bool quitting);

 public:
  // 文件
  QMenu* miNew = nullptr;
  QAction* miNewDaiFa = nullptr;
  QAction* miNewDaiKou = nullptr;
  QAction* miNewBatch = nullptr;
  QAction* actOpen = nullptr;
  QMenu* miOpenOther = nullptr;
  QAction* miDBFLaiPan = nullptr;
  QAction* miDBFHuiPan = nullptr;
  QAction* actSave = nullptr;
  QAction* actClose = nullptr;
  QAction* actCloseAll = nullptr;
  QAction* miPrint = nullptr;
  QAction* actQuit = nullptr;
  // 编辑
  QAction* miBasicInfo = nullptr;
  QAction* actUndo = nullptr;
  QAction* actRedo = nullptr;
  QAction* actCopy = nullptr;
  QAction* actPaste = nullptr;
  QAction* actAdd = nullptr;
  QAction* actModify = nullptr;
  QAction* actDelete = nullptr;
  QAction* actClear = nullptr;
  QAction* actSearch = nullptr;
  QAction* miSearchNext = nullptr;
  QAction* actIndex = nullptr;
  // 导入导出: the formats' commands, made from the format registry
  QAction* actDownPlate = nullptr;
  QMenu* miShenZhen = nullptr;
  // 工具
  QAction* miFileAsso = nullptr;
  QAction* miBTHHP = nullptr;
  QAction* actCheckBatch = nullptr;   // 检查本批数据 (F7)
  QAction* miCompareBatch = nullptr;  // 与上期比较...
  QAction* miKeepPayees = nullptr;    // 收款人名录 › 记录收款人名录 (checkable)
  QAction* miClearPayees = nullptr;   // 收款人名录 › 清除收款人名录...
  // 窗口
  QMenu* miWindow = nullptr;
  QAction* miCascade = nullptr;
  QMenu* miTile = nullptr;
  QAction* miHoriTile = nullptr;
  QAction* miV = nullptr;
  // 帮助
  QAction* miTopic = nullptr;
  QAction* miAbout = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The commands' shortcuts come before an edit box's own use of the same key (Ctrl+A is
  // 添加..., not "select all"), in this window only: dialogs keep their keys.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using BoolOperation = bool (DocumentWindow::*)();
  using ShowOperation = void (DocumentWindow::*)();

  void createActions();
  void createMenus();
  void createToolBar();
  void createStatusBar();
  QAction* command(const QString& caption, const char* name, const QString& icon = QString(),
                   const QKeySequence& shortcut = QKeySequence());
  QAction* command(const QString& caption, const QString& name, const QString& icon = QString(),
                   const QKeySequence& shortcut = QKeySequence());
  // One action per command of the format registry, routed to the document's import or export
  // with that format.
  void createPortActions();
  QMenu* subMenu(QMenu* parent, const QString& title);
  // Connects the action to a document operation: run it on the active window and refresh the
  // document state when it reports a change.
  void route(QAction* action, BoolOperation operation);
  // Connects the action to an operation that only shows something: run on the active window.
  void route(QAction* action, ShowOperation operation);
  void enable(QAction* action, bool on);
  void runOperation(const std::function<bool(DocumentWindow&)>& operation);

  void newDocument(int kind);
  void openWithDialog();
  void openForeign(int command);
  void saveActive();
  void printActive();
  void runTool(int command);
  void downloadTemplate();
  void showHelp();
  void showAbout();
  void cascadeUsefully(const QList<QMdiSubWindow*>& subs);
  void tile(Qt::Orientation orientation);
  void fillWindowMenu();
  // The title, with the maximised document's own as the platform shows it: 代发代扣 - [代发1].
  void updateCaption();
  // Shows a new window, maximised and painted; false (the window freed) when `read` fails.
  bool placeAndRead(DocumentWindow* child, const std::function<bool(DocumentWindow&)>& read);
  void discard(DocumentWindow* child);
  void openHandedOver();
  DocumentWindow* findByFileName(const QString& fileName) const;
  static DocumentWindow* childOf(QMdiSubWindow* sub);

  struct PortAction {
    QAction* action;
    const PortCommand* command;
  };
  std::vector<PortAction> portActions_;  // in menu order

  QMdiArea* area_ = nullptr;
  QLabel* panels_[4] = {};
  QList<QAction*> windowListActions_;
  QStringList pendingHandOvers_;
  QTimer handOverTimer_;
};

// The filter of the open dialog, and the kind each of its entries (from 1) stands for:
// 代发 0, 代扣 1, 返回 2, 批量开户 3, 批量开户返回 4, 所有文件 6 (by the extension).
QString OpenDialogFilter();
int KindOfOpenEntry(int entry);

// A tool-bar hint: the caption up to the first "(", or the whole caption.
QString HintOf(const QString& caption);

}  // namespace ordal
