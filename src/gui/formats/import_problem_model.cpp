/*
 * Presents a fixed set of import problems as a read-only table. The constructor parses the column
 * letters of each cell name once into sheetColumns_, which runs parallel to problems_, so that
 * sorting by place compares integers. Text supplies the wording of the cells, both to data and to
 * callers that need it without a view.
 */
#include "formats/import_problem_model.h"
#include "feedback/import_problem.h"
#include "feedback/source_place.h"

#include <QBrush>
#include <QColor>

#include <utility>

namespace ordal {

namespace {

// "AB12" -> 28; 0 when the place is not a cell name.
int sheetColumnOf(const QString& place) {
  int column = 0;
  qsizetype i = 0;
  // Base 26 with A as 1: in "AB12" the A gives 1, the B gives 1 * 26 + 2 = 28, and i stops at the
  // first digit.
  for (; i < place.size() && place.at(i) >= u'A' && place.at(i) <= u'Z'; ++i) {
    // Tested before the multiplication, so column can reach at most 100000 * 26 + 26 = 2600026 and
    // a long run of letters never overflows the int.
    if (column > 100000) return 0;
    column = column * 26 + (place.at(i).unicode() - u'A' + 1);
  }
  // A cell name needs both parts: "12" has no letters and "AB" no digits.
  if (i == 0 || i == place.size()) return 0;
  for (qsizetype j = i; j < place.size(); ++j)
    if (place.at(j) < u'0' || place.at(j) > u'9') return 0;
  return column;
}

}  // namespace

ImportProblemModel::ImportProblemModel(std::vector<ImportProblem> problems, QObject* parent)
    : QAbstractTableModel(parent), problems_(std::move(problems)) {
  sheetColumns_.reserve(problems_.size());
  for (const ImportProblem& p : problems_) sheetColumns_.push_back(sheetColumnOf(p.where.place));
}

int ImportProblemModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a flat table have no children.
  return parent.isValid() ? 0 : int(problems_.size());
}

int ImportProblemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString ImportProblemModel::Title(int column) {
  static_assert(MessageColumn + 1 == kColumnCount, "one title a column, in Column's order");
  static const char16_t* const kTitles[kColumnCount] = {u"位置",   u"列",   u"原值",
                                                        u"导入后", u"类别", u"说明"};
  if (column < 0 || column >= kColumnCount) return QString();
  return QString::fromUtf16(kTitles[column]);
}

QString ImportProblemModel::Text(int row, int column) const {
  const ImportProblem& p = Problem(row);
  switch (column) {
    case PlaceColumn:
      return p.where.source.isEmpty() ? p.where.place
                                      : p.where.source + QLatin1Char(' ') + p.where.place;
    case TitleColumn:
      return p.where.column;
    case ValueColumn:
      return p.value;
    case AfterColumn:
      return p.after;
    case SeverityColumn:
      return SeverityTitle(p.severity);
    case MessageColumn:
      return p.message;
    default:
      return QString();
  }
}

QVariant ImportProblemModel::data(const QModelIndex& index, int role) const {
  // Problem indexes the vector unchecked, so the row has to be tested before any branch below uses
  // it.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
    return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::ToolTipRole:
      // The cells are cut to their width; the tip shows the whole text.
      if (index.column() == MessageColumn || index.column() == ValueColumn ||
          index.column() == AfterColumn)
        return Text(index.row(), index.column());
      return QVariant();
    case Qt::ForegroundRole:
      if (index.column() != SeverityColumn) return QVariant();
      switch (Problem(index.row()).severity) {
        case ProblemSeverity::Error:
          return QBrush(QColor(192, 0, 0));
        case ProblemSeverity::Warning:
          return QBrush(QColor(160, 96, 0));
        case ProblemSeverity::LeftOut:
          return QVariant();
      }
      return QVariant();
    default:
      return QVariant();
  }
}

QVariant ImportProblemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal) return Title(section);
  return section + 1;
}

// Numbers put AA (27) after Z (26), which text order would reverse. Places that are no cell name
// hold 0 and come first within their source and row.
bool ImportProblemModel::PlaceLess(int a, int b) const {
  const SourcePlace& pa = Problem(a).where;
  const SourcePlace& pb = Problem(b).where;
  if (pa.source != pb.source) return pa.source < pb.source;
  if (pa.row != pb.row) return pa.row < pb.row;
  return sheetColumns_[size_t(a)] < sheetColumns_[size_t(b)];
}

}  // namespace ordal
