/*
 * Finds the manual page for the place where help was asked for. HelpTopicFor climbs from the given
 * widget through its parents and stops at the first main window, document window or listed dialog
 * class. The result is a file name with an optional anchor, which HelpWindow::OpenTopic takes
 * apart again.
 */
#include "shell/help_topics.h"

#include <QMetaObject>
#include <QWidget>

#include "documents/document_window.h"
#include "shell/main_window.h"

namespace ordal {

namespace {

QString topicOfDocument(const DocumentWindow* document) {
  switch (document->WindowClass()) {
    case WindowKind::Payroll:
      return QStringLiteral("payroll.html");
    case WindowKind::PayrollReturn:
      return QStringLiteral("payroll.html#return");
    case WindowKind::BatchOpening:
      return QStringLiteral("batch.html");
    case WindowKind::BatchReturn:
      return QStringLiteral("batch.html#return");
    case WindowKind::Unknown:
      break;
  }
  return QStringLiteral("index.html");
}

struct ClassTopic {
  const char* className;
  const char* topic;
};

// The names are compared with QMetaObject::className(), so they must carry the namespace and
// follow any renaming of a dialog class.
const ClassTopic kDialogTopics[] = {
    {"ordal::AgreementDialog", "agreements.html"},
    {"ordal::PayrollRecordDialog", "payroll.html#record"},
    {"ordal::PayrollSaveDialog", "payroll.html#save"},
    {"ordal::BatchOpeningRecordDialog", "batch.html#record"},
    {"ordal::BatchReturnOrderDialog", "batch.html#reorder"},
    {"ordal::FileAssociationDialog", "start.html#association"},
    {"ordal::SearchDialog", "start.html#search"},
    {"ordal::SortDialog", "start.html#sort"},
    {"ordal::PortDialog", "formats.html"},
    {"ordal::ReturnExportDialog", "formats.html#return-export"},
    {"ordal::ImportReviewDialog", "messages.html#review"},
    {"ordal::ProgressDialog", "messages.html#progress"},
    {"QPrintPreviewDialog", "printing.html"},
    {"QPrintDialog", "printing.html"},
};

}  // namespace

QString HelpTopicFor(const QWidget* window) {
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
    if (const auto* main = qobject_cast<const MainWindow*>(w)) {
      // The main window stands for its active document; with none open the contents page is shown.
      const DocumentWindow* active = main->ActiveChild();
      return active ? topicOfDocument(active) : QStringLiteral("index.html");
    }
    if (const auto* document = qobject_cast<const DocumentWindow*>(w))
      return topicOfDocument(document);
    // Goes up the base classes too, so a class derived from a listed dialog, such as a subclass of
    // QPrintDialog, finds the same page. The most derived match wins.
    for (const QMetaObject* meta = w->metaObject(); meta != nullptr; meta = meta->superClass())
      for (const ClassTopic& entry : kDialogTopics)
        if (qstrcmp(meta->className(), entry.className) == 0)
          return QString::fromLatin1(entry.topic);
    // The climb ends at the window's edge. An unlisted dialog gets the contents page, not the page
    // of the window that owns it.
    if (w->isWindow()) break;
  }
  return QStringLiteral("index.html");
}

}  // namespace ordal
