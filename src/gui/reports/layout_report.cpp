/*
 * Turns a fixed layout, a header and a table into the bands that BandReport paints. The
 * constructor checks the fields, copies the records, sets up the sheet and builds the bands last,
 * because they refer to fields by their position in the copy. Elements made with width 0 reach to
 * the right edge of the page.
 */
#include "reports/layout_report.h"

#include "records/report_header.h"
#include "reports/report_band.h"
#include "reports/report_element.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

constexpr int kLine = kReportLineHeight;

ReportElement element(ElementKind kind, int x, int y, int width,
                      Qt::Alignment alignment = Qt::AlignLeft) {
  return {.kind = kind, .x = x, .y = y, .width = width, .alignment = alignment};
}

ReportElement label(int x, int y, int width, const QString& text) {
  ReportElement e = element(ElementKind::Label, x, y, width);
  e.text = text;
  return e;
}

}  // namespace

LayoutReport::LayoutReport(ReportKind kind, const ReportHeader& header, const RecordTable& source)
    : layout_(ReportLayoutOf(kind)), header_(header) {
  // Checked before anything is copied, so a missing column stops the report with its name instead
  // of printing empty.
  for (const ReportColumn& column : layout_.columns) {
    if (source.FieldIndex(column.field) < 0) {
      throw OrdalError(QStringLiteral("报表缺少字段 %1").arg(QString::fromLatin1(column.field)));
    }
  }
  copyRecords(source);
  const PaperSheet paper = PaperOf(layout_.paper);
  report_.SetPageLayout(BandReport::SheetLayout(paper.widthMm, paper.heightMm, paper.marginMm));
  report_.SetDocumentName(header_.title);
  // The engine keeps this address. It stays good because the report cannot be copied and table_ is
  // declared before report_, so it is destroyed after it.
  report_.SetDataSet(&table_);
  buildBands();
}

LayoutReport::~LayoutReport() = default;

void LayoutReport::copyRecords(const RecordTable& source) {
  for (int f = 0; f < source.FieldCount(); ++f) table_.AddField(source.Field(f));
  table_.Open();
  // Written a second time once the table is open, so the definitions equal the source's whatever
  // Open does to them.
  for (int f = 0; f < source.FieldCount(); ++f) table_.MutableField(f) = source.Field(f);
  table_.AppendAllOf(source);
  table_.First();
}

void LayoutReport::buildBands() {
  const ReportBandHeights heights = BandHeightsOf(layout_);

  ReportBand& pageHeader = report_.Band(BandKind::PageHeader);
  pageHeader.height = heights.pageHeader;
  ReportElement title = label(0, 4, 0, header_.title);
  // Leaves 4 pixels free above and below: a band of 40 gives the title 32.
  title.height = heights.pageHeader - 8;
  title.alignment = Qt::AlignHCenter;
  title.pointSize = 14;
  title.bold = true;
  pageHeader.elements = {title};

  ReportBand& titleBand = report_.Band(BandKind::Title);
  titleBand.height = heights.title;
  titleBand.elements.clear();
  for (const ReportTitleItem& item : layout_.titleItems) {
    const int y = 4 + item.line * kLine;
    // The caption's box ends where its value begins, so a long caption is shortened rather than
    // printed over the value.
    titleBand.elements.push_back(
        label(item.captionX, y, item.valueX - item.captionX, item.caption));
    titleBand.elements.push_back(
        label(item.valueX, y, item.valueWidth, TitleSlotValue(header_, item.slot)));
  }
  // Zero width with right alignment sets the print time against the right edge, level with the
  // first line of items.
  titleBand.elements.push_back(element(ElementKind::DateTime, 0, 4, 0, Qt::AlignRight));

  ReportBand& columnHeader = report_.Band(BandKind::ColumnHeader);
  columnHeader.height = heights.columnHeader;
  columnHeader.elements.clear();
  for (const ReportColumn& column : layout_.columns) {
    // A title may be wider than its field: it reaches the next column of its line.
    int next = 0;
    // Finds the nearest start to the right on the same line, whatever order the columns are listed
    // in. With columns at 0, 80 and 200, the first title gets a width of 80 and the second 120;
    // the last finds none, keeps 0 and runs to the page edge.
    for (const ReportColumn& other : layout_.columns) {
      if (other.line == column.line && other.x > column.x && (next == 0 || other.x < next))
        next = other.x;
    }
    columnHeader.elements.push_back(
        label(column.x, 2 + column.line * kLine, next > 0 ? next - column.x : 0, column.title));
  }
  columnHeader.elements.push_back(element(ElementKind::Line, 0, heights.columnHeader - 2, 0));

  ReportBand& detail = report_.Band(BandKind::Detail);
  detail.height = heights.detail;
  detail.elements.clear();
  for (const ReportColumn& column : layout_.columns) {
    // Having a format is what marks a column as an amount; right alignment then lines the digits
    // up.
    const bool amount = !column.format.isEmpty();
    ReportElement e = element(ElementKind::Field, column.x, column.line * kLine, column.width,
                              amount ? Qt::AlignRight : Qt::AlignLeft);
    e.field = table_.FieldIndex(column.field);
    e.format = column.format;
    detail.elements.push_back(e);
  }

  ReportBand& summary = report_.Band(BandKind::Summary);
  summary.height = heights.summary;
  summary.elements.clear();
  summary.elements.push_back(element(ElementKind::Line, 0, 3, 0));
  const ReportSummary& s = layout_.summary;
  // Counted from the bottom of the band, so total and count share one line that ends 2 pixels
  // above it.
  const int y = heights.summary - kLine - 2;
  if (s.hasTotal) {
    summary.elements.push_back(
        label(s.totalCaptionX, y, s.totalX - s.totalCaptionX, ReportTotalCaption()));
    ReportElement sum = element(ElementKind::Sum, s.totalX, y, s.totalWidth, Qt::AlignRight);
    sum.field = table_.FieldIndex(s.totalField);
    sum.format = QString::fromLatin1(kReportAmountFormat);
    summary.elements.push_back(sum);
  }
  summary.elements.push_back(
      label(s.countCaptionX, y, s.countX - s.countCaptionX, ReportCountCaption()));
  summary.elements.push_back(element(ElementKind::RecordCount, s.countX, y, 120));

  ReportBand& footer = report_.Band(BandKind::PageFooter);
  footer.height = heights.pageFooter;
  footer.elements = {element(ElementKind::PageNumber, 0, 4, 0, Qt::AlignHCenter)};
}

}  // namespace ordal
