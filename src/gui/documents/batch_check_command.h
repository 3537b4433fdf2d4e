#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "checks/batch_check.h"
#include "checks/batch_check_result.h"

class QWidget;

namespace ordal {

class PayeeHistory;
class RecordTable;

// The whole-batch check as the document windows run it: 检查本批数据 (F7) lists what it
// finds; before a save errors stop the save with the list, and warnings are shown once, the
// clerk deciding whether to save. A save then adds the batch to the payee history.
class BatchCheckCommand {
 public:
  // Goes to a record of the window (row in the window's order).
  using GoToRecord = std::function<void(int row)>;

  explicit BatchCheckCommand(QWidget* parent = nullptr) : parent_(parent) {}

  // Lists every finding; tells the clerk when there is none.
  void Show(const RecordTable& table, BatchCheckOptions options, const GoToRecord& goTo);

  // Before a save: true when the save may go on. Repeats of name, account and amount that
  // are the only errors are asked about (是 saves them as meant). Warnings the clerk already
  // let pass for this document (`passed`, kept by the window) are not shown again.
  bool BeforeSave(const RecordTable& table, BatchCheckOptions options, QStringList& passed,
                  const GoToRecord& goTo);

  // After a successful save of a payroll or withholding batch: its payees go into the
  // history when it is kept; a history that cannot be written only says so.
  static void AfterSave(const RecordTable& table, int kind, const QByteArray& agreement,
                        const QString& period, const QString& file);

  // The history the checks consult: none when switched off in the settings.
  static std::unique_ptr<PayeeHistory> OpenHistory();

  // The headings and button texts of the list (tests look them up).
  static QString Heading();

 private:
  enum class Purpose { Show, Blocked, Warnings };
  bool review(const BatchCheckResult& result, Purpose purpose, const GoToRecord& goTo);
  bool run(const RecordTable& table, const BatchCheckOptions& options, BatchCheckResult& result);

  QWidget* parent_;
};

// Goes to a record by making it current; the grid follows.
BatchCheckCommand::GoToRecord GoToRecordOf(RecordTable& table);

// 与上期比较…: asks for the earlier payroll, withholding or return file, reads it and shows
// what changed; the document stays as it is.
void CompareWithEarlierBatch(RecordTable& table, QWidget* parent);

}  // namespace ordal
