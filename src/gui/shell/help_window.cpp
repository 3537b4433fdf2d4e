/*
 * Shows the HTML manual in a single window that is reused while it fits the situation. ShowFor
 * asks HelpTopicFor for a topic and ShowTopic finds or builds the window; load then reads
 * contents.json into pages_ and the contents tree. The tree, the search results and the links in a
 * page lead to OpenTopic, which keeps page, tree and currentTopic_ in step. OpenTopic falls back
 * to the first page, so load must have succeeded before it is called.
 */
#include "shell/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "config/app_paths.h"
#include "shell/help_topics.h"
#include "widgets/application_title.h"
#include "widgets/icons.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

QString& manualOverride() {
  static QString folder;
  return folder;
}

// A QPointer turns null by itself when the window is deleted, be it on closing or together with
// the dialog that owns it.
QPointer<HelpWindow>& current() {
  static QPointer<HelpWindow> window;
  return window;
}

// Holds the topic string, file or file#anchor, in the tree items as well as in the result list.
constexpr int kTopicRole = Qt::UserRole + 1;

// F1 in a dialog: the main window's own command does not reach into a modal dialog.
class HelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Sits on the application object and so sees the events of all its widgets; true swallows the
  // key, false lets it travel on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key presses also pass through here on their way to a QWindow, which is no QWidget; they are
    // left to go on to the widget itself.
    if (widget == nullptr) return false;
    QWidget* window = widget->window();
    // The main window has its command with the same key; the help window needs none.
    if (window->inherits("ordal::MainWindow") || qobject_cast<HelpWindow*>(window)) return false;
    HelpWindow::ShowFor(window);
    return true;
  }
};

}  // namespace

QString HelpWindow::ManualFolder() {
  if (!manualOverride().isEmpty()) return manualOverride();
  return QDir(AppPaths::ShippedDataDir()).filePath(QStringLiteral("manual"));
}

void HelpWindow::SetManualFolder(const QString& folder) { manualOverride() = folder; }

HelpWindow* HelpWindow::Current() { return current().data(); }

void HelpWindow::InstallShortcut() {
  static HelpKey* filter = nullptr;
  // Further calls change nothing. A call made before the QApplication exists installs nothing
  // either, and a later one still can.
  if (filter != nullptr || qApp == nullptr) return;
  filter = new HelpKey(qApp);
  qApp->installEventFilter(filter);
}

HelpWindow* HelpWindow::ShowFor(QWidget* active) { return ShowTopic(HelpTopicFor(active)); }

HelpWindow* HelpWindow::ShowTopic(const QString& topic) {
  const QString folder = ManualFolder();
  // A modal dialog blocks every window that is not its own: the help then belongs to it.
  QWidget* modal = QApplication::activeModalWidget();
  HelpWindow* window = current().data();
  // The window is reused when folder and owner are unchanged. Opened from the main window it has
  // no parent; F1 in a modal dialog then asks for that dialog as parent, so the old window is
  // deleted and a new one built.
  if (window != nullptr && (window->folder_ != folder || window->parentWidget() != modal)) {
    delete window;
    window = nullptr;
  }
  if (window == nullptr) {
    window = new HelpWindow(folder, modal);
    // On failure the window is deleted before the message appears, and current() is never set to
    // it.
    if (!window->load()) {
      delete window;
      CurrentPrompter().MsgBox(QStringLiteral("没有找到帮助文件."), MsgKind::Error, MsgButtons::Ok);
      return nullptr;
    }
    current() = window;
  }
  window->OpenTopic(topic);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

HelpWindow::HelpWindow(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(folder) {
  // Closing deletes the window, so the next request builds it and reads the manual again.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ApplicationTitle() + QStringLiteral(" - 使用帮助"));
  setWindowIcon(ProductIcon());
  setObjectName(QStringLiteral("HelpWindow"));

  contents_ = new QTreeWidget;
  contents_->setObjectName(QStringLiteral("contents"));
  contents_->setHeaderHidden(true);
  searchBox_ = new QLineEdit;
  searchBox_->setObjectName(QStringLiteral("search"));
  searchBox_->setPlaceholderText(QStringLiteral("输入要查找的词，按回车"));
  auto* searchButton = new QPushButton(QStringLiteral("查找"));
  results_ = new QListWidget;
  results_->setObjectName(QStringLiteral("results"));
  results_->hide();
  browser_ = new QTextBrowser;
  browser_->setObjectName(QStringLiteral("page"));
  // The browser must not follow links itself: openUrl does it, so that the contents tree and
  // currentTopic_ follow and web addresses go elsewhere.
  browser_->setOpenLinks(false);
  browser_->setSearchPaths({folder_});

  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(0, 0, 0, 0);
  searchRow->addWidget(searchBox_);
  searchRow->addWidget(searchButton);
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addLayout(searchRow);
  leftLayout->addWidget(results_, 1);
  leftLayout->addWidget(new QLabel(QStringLiteral("目录")));
  leftLayout->addWidget(contents_, 3);
  auto* splitter = new QSplitter;
  splitter->addWidget(left);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  resize(980, 700);

  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::openUrl);
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { OpenTopic(item->data(0, kTopicRole).toString()); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { OpenTopic(item->data(0, kTopicRole).toString()); });
  connect(searchBox_, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
  connect(searchButton, &QPushButton::clicked, this, &HelpWindow::runSearch);
  connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    OpenTopic(item->data(kTopicRole).toString());
    // After the page is open, the first of the searched words is looked up and selected in it; the
    // other words are not marked.
    const QStringList words = searchBox_->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty()) browser_->find(words.first());
  });
  // A click is passed on as an activation, so the handler above serves both.
  connect(results_, &QListWidget::itemClicked, results_, &QListWidget::itemActivated);
}

// contents.json, written with the pages: [{file, title, sections: [{id, title}]}].
bool HelpWindow::load() {
  QFile file(QDir(folder_).filePath(QStringLiteral("contents.json")));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Broken JSON yields an empty array and ends as "no pages", the same as a missing manual.
  const QJsonArray pages = QJsonDocument::fromJson(file.readAll()).array();
  for (const QJsonValue value : pages) {
    const QJsonObject page = value.toObject();
    const QString name = page.value(QStringLiteral("file")).toString();
    QFile html(QDir(folder_).filePath(name));
    // An entry without a name or a readable file is skipped, leaving pages_ and the tree with the
    // same pages in the same order.
    if (name.isEmpty() || !html.open(QIODevice::ReadOnly)) continue;
    // The document strips the markup, so a search does not hit tag names or attributes.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html.readAll()));
    const QString title = page.value(QStringLiteral("title")).toString();
    pages_.push_back({name, title, document.toPlainText()});
    auto* item = new QTreeWidgetItem(contents_, {title});
    item->setData(0, kTopicRole, name);
    for (const QJsonValue s : page.value(QStringLiteral("sections")).toArray()) {
      const QJsonObject section = s.toObject();
      auto* child = new QTreeWidgetItem(item, {section.value(QStringLiteral("title")).toString()});
      // File "payroll.html" and id "return" give "payroll.html#return", the form OpenTopic
      // compares with currentTopic_.
      child->setData(0, kTopicRole,
                     name + QLatin1Char('#') + section.value(QStringLiteral("id")).toString());
    }
  }
  // At least one page is required, because OpenTopic uses pages_.front().
  return !pages_.empty();
}

QString HelpWindow::CurrentTopic() const { return currentTopic_; }

void HelpWindow::OpenTopic(const QString& topic) {
  // "payroll.html#return" splits into "payroll.html" and "return"; without a # the anchor is
  // empty.
  const QString file = topic.section(QLatin1Char('#'), 0, 0);
  const QString anchor = topic.section(QLatin1Char('#'), 1);
  bool known = false;
  for (const Page& page : pages_) known = known || page.file == file;
  // An unknown file shows the first page, and its anchor is dropped as well since it belongs to no
  // known page.
  const QString shown = known ? file : pages_.front().file;
  QUrl url = QUrl::fromLocalFile(QDir(folder_).filePath(shown));
  if (known && !anchor.isEmpty()) url.setFragment(anchor);
  browser_->setSource(url);
  currentTopic_ = known && !anchor.isEmpty() ? shown + QLatin1Char('#') + anchor : shown;
  // The contents follow the page.
  for (int i = 0; i < contents_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = contents_->topLevelItem(i);
    if (item->data(0, kTopicRole).toString() != shown) continue;
    // The page's own item stays selected when no section matches the anchor.
    QTreeWidgetItem* select = item;
    for (int k = 0; k < item->childCount(); ++k)
      if (item->child(k)->data(0, kTopicRole).toString() == currentTopic_) select = item->child(k);
    item->setExpanded(true);
    // Selecting by code sends neither itemClicked nor itemActivated, so this does not call
    // OpenTopic again.
    contents_->setCurrentItem(select);
  }
}

void HelpWindow::openUrl(const QUrl& url) {
  if (url.isRelative() || url.isLocalFile()) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // The folder part is dropped, because topics name pages by file name alone.
    const QString file = QFileInfo(path).fileName();
    if (file.isEmpty()) {  // an anchor on the same page
      // On "payroll.html#save" a link to "#return" becomes "payroll.html#return".
      OpenTopic(currentTopic_.section(QLatin1Char('#'), 0, 0) + QLatin1Char('#') + url.fragment());
      return;
    }
    OpenTopic(url.hasFragment() ? file + QLatin1Char('#') + url.fragment() : file);
    return;
  }
  QDesktopServices::openUrl(url);  // a web address: the clerk's browser
}

QStringList HelpWindow::Search(const QString& words) {
  results_->clear();
  const QStringList wanted = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList titles;
  if (!wanted.isEmpty()) {
    for (const Page& page : pages_) {
      bool all = true;
      // Each word must occur somewhere in the page, as part of a longer word too; their order does
      // not matter.
      for (const QString& word : wanted) all = all && page.text.contains(word, Qt::CaseInsensitive);
      if (!all) continue;
      auto* item = new QListWidgetItem(page.title, results_);
      item->setData(kTopicRole, page.file);
      titles << page.title;
    }
    if (titles.isEmpty()) {
      auto* none =
          new QListWidgetItem(QStringLiteral("没有找到“%1”。").arg(words.trimmed()), results_);
      // The line is a message without a topic, so it is disabled and cannot be chosen.
      none->setFlags(Qt::NoItemFlags);
    }
  }
  // Blank input hides the list; a search without hits keeps it visible for the message.
  results_->setVisible(!wanted.isEmpty());
  return titles;
}

void HelpWindow::runSearch() { Search(searchBox_->text()); }

}  // namespace ordal
