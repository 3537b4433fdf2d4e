#pragma once

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "records/record_table.h"
#include "records/report_layouts.h"
#include "reports/report_band.h"
#include "reports/report_element.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace ordal {

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };

// A small banded report: page header, title, column header, detail, summary and page footer
// bands laid out on the pages of a paged device (a printer, its preview, a PDF file). The data
// set is not owned; it is read in its current order.
class BandReport {
 public:
  using CellText = std::function<QString(const RecordTable&, int row, int field)>;

  BandReport();

  ReportBand& Band(BandKind kind) { return bands_[size_t(kind)]; }
  const ReportBand& Band(BandKind kind) const { return bands_[size_t(kind)]; }

  void SetPageLayout(const QPageLayout& layout) { pageLayout_ = layout; }
  const QPageLayout& PageLayout() const { return pageLayout_; }
  // A sheet of the given size in millimetres, portrait, with the same margin on every side.
  static QPageLayout SheetLayout(double widthMm, double heightMm, double marginMm);

  void SetDataSet(const RecordTable* table) { table_ = table; }
  // How a field's value becomes text before its display format; by default the stored text
  // (amounts in their display format, nulls empty).
  void SetCellText(CellText cellText) { cellText_ = std::move(cellText); }
  // The time the title prints; the moment of rendering when not set.
  void SetPrintTime(const QDateTime& when) { printTime_ = when; }
  // The name of the print job and of the preview window.
  void SetDocumentName(const QString& name) { documentName_ = name; }

  // The fonts of the report: the given size in points, in the first family of the list that
  // the system has, with the others as fall-backs for the characters it lacks.
  static QFont ReportFont(int pointSize, bool bold);

  // The pages the data set takes with the current bands and page layout.
  std::vector<ReportPage> Pages() const;

  // Paints every page on the device, after giving it the report's page layout. False when
  // the device cannot be painted on.
  bool Render(QPagedPaintDevice& device) const;
  // Prints the report to a PDF file, written beside the target and renamed over it, so a
  // failure leaves an existing file as it was. False with the reason when it fails.
  bool PrintToPdf(const QString& fileName, QString* error = nullptr) const;
  // The modal print preview, from which the user prints; it opens on the report's sheet and
  // lays the pages out again on any other the user picks there.
  void Preview(QWidget* parent) const;

 private:
  bool renderAt(QPagedPaintDevice& device, const QDateTime& when) const;
  std::vector<ReportPage> pagesFor(const QPageLayout& layout) const;
  QString elementText(const ReportElement& e, int page, int row, const QDateTime& when) const;
  struct FontCache;
  void paintBand(QPainter& painter, FontCache& fonts, QPointF scale, int width,
                 const ReportBand& band, int top, int page, int row, const QDateTime& when) const;

  std::array<ReportBand, 6> bands_;
  QPageLayout pageLayout_;
  const RecordTable* table_ = nullptr;
  CellText cellText_;
  QDateTime printTime_;
  QString documentName_;
};

}  // namespace ordal
