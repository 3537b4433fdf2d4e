#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "feedback/import_problem.h"
#include "feedback/import_report.h"

namespace ordal {

// The problems of one import as a table: 位置, 列, 原值, 导入后, 类别, 说明. Holds its own copy,
// so a view may outlive the report it was made from.
class ImportProblemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { PlaceColumn, TitleColumn, ValueColumn, AfterColumn, SeverityColumn, MessageColumn };
  static constexpr int kColumnCount = 6;

  explicit ImportProblemModel(std::vector<ImportProblem> problems, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  const ImportProblem& Problem(int row) const { return problems_[size_t(row)]; }
  // What a cell shows, in full.
  QString Text(int row, int column) const;
  static QString Title(int column);
  // The order of the places: by file, then row, then sheet column.
  bool PlaceLess(int a, int b) const;

 private:
  std::vector<ImportProblem> problems_;
  std::vector<int> sheetColumns_;  // from an Excel place ("AB12" -> 28); 0 for other places
};

}  // namespace ordal
