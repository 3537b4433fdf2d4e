#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTreeWidget;

namespace ordal {

// The manual in its own window: the contents on the left, a search over every page, the
// page with its links. One such window exists at a time.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // The folder of the HTML manual: "manual" in the shipped data folder, unless set.
  static QString ManualFolder();
  static void SetManualFolder(const QString& folder);  // empty: the shipped one

  // Shows the help window at `topic` ("payroll.html#return"), made when there is none. Without
  // the manual, an error box says so and nothing opens (nullptr).
  static HelpWindow* ShowTopic(const QString& topic);
  // At the page of the window or dialog the clerk works in.
  static HelpWindow* ShowFor(QWidget* active);
  static HelpWindow* Current();
  // F1 anywhere in the program opens the page of the window it is pressed in.
  static void InstallShortcut();

  // The page and anchor shown: "payroll.html#return"; the anchor is left out at a page's top.
  QString CurrentTopic() const;
  void OpenTopic(const QString& topic);
  // Lists the pages that hold every one of `words` (blank-separated, case ignored) and returns
  // their titles in the order of the contents.
  QStringList Search(const QString& words);

  QTreeWidget* Contents() const { return contents_; }
  QLineEdit* SearchBox() const { return searchBox_; }
  QListWidget* Results() const { return results_; }
  QTextBrowser* Browser() const { return browser_; }

 private:
  struct Page {
    QString file;
    QString title;
    QString text;  // plain text, for the search
  };

  explicit HelpWindow(const QString& folder, QWidget* parent);
  bool load();
  void openUrl(const QUrl& url);
  void runSearch();

  QString folder_;
  std::vector<Page> pages_;
  QString currentTopic_;
  QTreeWidget* contents_ = nullptr;
  QLineEdit* searchBox_ = nullptr;
  QListWidget* results_ = nullptr;
  QTextBrowser* browser_ = nullptr;
};

}  // namespace ordal
