#pragma once

#include <QString>

#include <functional>

#include "checks/batch_comparison.h"
#include "widgets/dialog_base.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ordal {

class RecordTable;

// 与上期比较: what changed since an earlier batch, group by group with counts and sums, the
// amount changes above a percentage the clerk sets; exported to Excel or printed.
class BatchComparisonDialog : public DialogBase {
  Q_OBJECT
 public:
  using GoToRecord = std::function<void(int row)>;

  // Both tables stay alive while the dialog runs; `earlierName` is the earlier file's.
  BatchComparisonDialog(const RecordTable& earlier, const RecordTable& current,
                        const QString& earlierName, QWidget* parent = nullptr);

  // Double-clicking a change of this batch goes to its record.
  void SetGoToRecord(GoToRecord goTo) { goTo_ = std::move(goTo); }

  // Compares again with the percentage of the box.
  void Recompute();
  const BatchComparison& Comparison() const { return comparison_; }

  // The groups and changes as the printed page shows them.
  QString ReportHtml() const;
  // Writes the groups and changes into a workbook. Throws OrdalError.
  void WriteWorkbook(const QString& fileName) const;
  void ExportToExcel();
  void Print();

  QLabel* lblSource = nullptr;
  QDoubleSpinBox* editPercent = nullptr;
  QTableWidget* groups = nullptr;   // one row per group: title, count, sums
  QTableWidget* changes = nullptr;  // one row per change
  QPushButton* btnExport = nullptr;
  QPushButton* btnPrint = nullptr;

  static QStringList ChangeColumns();

 private:
  void fill();
  QString cell(const PayeeChange& change, int column) const;

  const RecordTable& earlier_;
  const RecordTable& current_;
  QString earlierName_;
  BatchComparison comparison_;
  GoToRecord goTo_;
};

}  // namespace ordal
