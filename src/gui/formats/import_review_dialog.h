#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace ordal {

class ImportProblemFilter;
class ImportProblemModel;

// The review of an import before anything is stored: the counts, the problems in a table
// that sorts, filters by severity, copies and exports to Excel, and the choice between
// 导入正确的记录 (btnOk; disabled when nothing can be imported) and 取消 (btnCancel).
class ImportReviewDialog : public DialogBase {
  Q_OBJECT
 public:
  using ShowRow = std::function<void(const ImportProblem&)>;

  explicit ImportReviewDialog(const ImportReport& report, QWidget* parent = nullptr);
  ~ImportReviewDialog() override;

  // Called with the problem the clerk double-clicks, so that the caller can show its row.
  void SetShowRow(ShowRow showRow);

  // Runs the review modally: true when the clerk chose 导入正确的记录.
  static bool Review(const ImportReport& report, ShowRow showRow = {}, QWidget* parent = nullptr);

  // The rows shown, as tab-separated lines under a heading line: the selected ones, or all
  // when none is selected.
  QString CopyText() const;
  // Puts CopyText on the clipboard.
  void CopyToClipboard();
  // Asks for a file and writes the rows shown into a workbook; says where, or why not.
  void ExportToExcel();
  // Writes the rows shown into a workbook at `fileName`. Throws OrdalError.
  void WriteWorkbook(const QString& fileName) const;

  QLabel* lblSummary = nullptr;
  QLabel* lblNothing = nullptr;     // shown when no record can be imported
  QLabel* lblHint = nullptr;        // shown when a double click shows the row
  QComboBox* cbSeverity = nullptr;  // 全部, 错误, 警告, 未导入
  QTableView* grid = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnExport = nullptr;

  ImportProblemFilter* Filter() const { return filter_; }

 protected:
  bool CheckOk() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildForm(const ImportReport& report);
  void severityChosen(int entry);
  void updateButtons();
  // The problem-model rows shown, in view order; only the selected ones when `selected`.
  std::vector<int> shownRows(bool selectedOnly) const;

  ImportProblemModel* problems_ = nullptr;
  ImportProblemFilter* filter_ = nullptr;
  ShowRow showRow_;
  int takenRecords_ = 0;
};

}  // namespace ordal
