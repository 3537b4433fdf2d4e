/*
 * Lays bands of elements out on the pages of a paged device and paints them, for direct rendering,
 * a PDF file or the print preview. All three end in renderAt, which paginates for the device's
 * current layout and then paints each page from its header down to a footer fixed at the bottom.
 * Positions are kept in pixels of 1/96 inch and scaled to the device only while painting. Bands,
 * page layout and data set must be in place before rendering, and the table must outlive it.
 */
#include "reports/band_report.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>
#include <memory>

#include "config/clock.h"
#include "files/safe_save.h"
#include "reports/report_band.h"
#include "reports/report_element.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

constexpr double kDpi = 96.0;
constexpr double kMmPerInch = 25.4;

// Rounds down, so a band never counts on a part of a pixel. The 1e-9 keeps a product that should
// be whole from losing one to floating-point error. An A4 body with 5.08 mm margins is 286.84 mm
// high, about 1084.1, so 1084.
int mmToPixels(double mm) { return int(std::floor(mm / kMmPerInch * kDpi + 1e-9)); }

int bodyHeight(const QPageLayout& layout) {
  return mmToPixels(layout.paintRect(QPageLayout::Millimeter).height());
}

int bodyWidth(const QPageLayout& layout) {
  return mmToPixels(layout.paintRect(QPageLayout::Millimeter).width());
}

// Arial where the system has it (with a Chinese face for what Arial lacks); on systems
// without it the Chinese face prints everything, so the PDF embeds one font that holds both.
const QStringList& fontFamilies() {
  // Built on the first call and kept, so that call has to come after the GUI application object
  // exists.
  static const QStringList families = [] {
    const QStringList wanted = {QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")};
    const QStringList present = QFontDatabase::families();
    QStringList list;
    for (const QString& family : wanted) {
      if (present.contains(family, Qt::CaseInsensitive)) list.append(family);
    }
    // The list is never left empty: with none of the wanted families present, Qt gets Arial to
    // substitute for.
    if (list.isEmpty()) list.append(QStringLiteral("Arial"));
    return list;
  }();
  return families;
}

}  // namespace

// The few fonts of a report with their metrics on the device, made once per rendering.
struct BandReport::FontCache {
  struct Entry {
    QFont font;
    QFontMetricsF metrics;
  };
  const Entry& Get(int pointSize, bool bold, QPaintDevice* device) {
    // Size and weight alone are the key, not the device, so one cache serves one device; renderAt
    // makes a fresh one for each run.
    for (const auto& [key, entry] : entries) {
      if (key.first == pointSize && key.second == bold) return *entry;
    }
    const QFont font = ReportFont(pointSize, bold);
    // Entries sit behind pointers so that a reference handed out earlier stays valid when the
    // vector grows.
    entries.emplace_back(std::make_pair(pointSize, bold),
                         std::make_unique<Entry>(Entry{font, QFontMetricsF(font, device)}));
    return *entries.back().second;
  }
  std::vector<std::pair<std::pair<int, bool>, std::unique_ptr<Entry>>> entries;
};

BandReport::BandReport() : pageLayout_(SheetLayout(210.0, 297.0, 5.08)) {}

// ExactMatch keeps an odd size from being replaced by a nearby standard one. Portrait leaves width
// and height as given, even for a sheet wider than it is high.
QPageLayout BandReport::SheetLayout(double widthMm, double heightMm, double marginMm) {
  const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                     QPageLayout::Millimeter);
}

QFont BandReport::ReportFont(int pointSize, bool bold) {
  QFont font;
  font.setFamilies(fontFamilies());
  font.setPointSize(pointSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferOutline);
  return font;
}

std::vector<ReportPage> BandReport::Pages() const { return pagesFor(pageLayout_); }

// Heights are read from the bands at each call, so the page breaks agree with what paintBand is
// about to draw. Without a table the report is paginated for 0 records.
std::vector<ReportPage> BandReport::pagesFor(const QPageLayout& layout) const {
  ReportBandHeights h;
  h.pageHeader = Band(BandKind::PageHeader).height;
  h.title = Band(BandKind::Title).height;
  h.columnHeader = Band(BandKind::ColumnHeader).height;
  h.detail = Band(BandKind::Detail).height;
  h.summary = Band(BandKind::Summary).height;
  h.pageFooter = Band(BandKind::PageFooter).height;
  return PaginateReport(bodyHeight(layout), h, table_ ? table_->RecordCount() : 0);
}

QString BandReport::elementText(const ReportElement& e, int page, int row,
                                const QDateTime& when) const {
  switch (e.kind) {
    case ElementKind::Label:
      return e.text;
    case ElementKind::Field: {
      // Bands other than the detail are painted with row -1, so a field placed in one of them
      // prints nothing.
      if (!table_ || row < 0 || e.field < 0 || e.field >= table_->FieldCount()) return {};
      // An amount with a format is settled here and never reaches cellText_. A null amount prints
      // blank, not as a zero.
      if (!e.format.isEmpty() && table_->Field(e.field).type == FieldType::Currency) {
        if (table_->IsNullAt(row, e.field)) return {};
        return ReportAmountText(table_->CurrencyAt(row, e.field), e.format);
      }
      if (cellText_) return cellText_(*table_, row, e.field);
      return table_->DisplayTextAt(row, e.field);
    }
    case ElementKind::PageNumber:
      return QString::number(page + 1);
    case ElementKind::DateTime:
      return ReportPrintTimeText(when);
    case ElementKind::RecordCount:
      return QString::number(table_ ? table_->RecordCount() : 0);
    case ElementKind::Sum: {
      // Adds up the whole table, not the records of the current page, whichever page the element
      // is on.
      Currency sum;
      if (table_ && e.field >= 0 && e.field < table_->FieldCount()) {
        for (int r = 0; r < table_->RecordCount(); ++r) sum += table_->CurrencyAt(r, e.field);
      }
      return ReportAmountText(sum, e.format);
    }
    case ElementKind::Line:
      return {};
  }
  return {};
}

void BandReport::paintBand(QPainter& painter, FontCache& fonts, QPointF scale, int width,
                           const ReportBand& band, int top, int page, int row,
                           const QDateTime& when) const {
  for (const ReportElement& e : band.elements) {
    // A width of 0 stands for the rest of the line: at x 40 in a body 755 wide it becomes 715.
    const int w = e.width > 0 ? e.width : width - e.x;
    // From here on coordinates are device units. At 1200 dpi the scale is 12.5, so x 40 lands at
    // 500.
    const QRectF rect(e.x * scale.x(), (top + e.y) * scale.y(), w * scale.x(),
                      e.height * scale.y());
    if (e.kind == ElementKind::Line) {
      QPen pen(Qt::black);
      // The line is horizontal, so its thickness runs down the sheet and takes the vertical scale:
      // one layout pixel.
      pen.setWidthF(scale.y());
      painter.setPen(pen);
      painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()));
      continue;
    }
    const QString text = elementText(e, page, row, when);
    if (text.isEmpty()) continue;
    const FontCache::Entry& font = fonts.Get(e.pointSize, e.bold, painter.device());
    painter.setFont(font.font);
    painter.setPen(Qt::black);
    // Metrics and rectangle are both in device units. Text that is too wide ends in an ellipsis
    // instead of running into the next element.
    const QString shown = font.metrics.horizontalAdvance(text) > rect.width()
                              ? font.metrics.elidedText(text, Qt::ElideRight, rect.width())
                              : text;
    painter.drawText(rect, int(e.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
  }
}

bool BandReport::Render(QPagedPaintDevice& device) const {
  // Has to come first, since renderAt reads the layout back from the device rather than from
  // pageLayout_.
  device.setPageLayout(pageLayout_);
  return renderAt(device, printTime_.isValid() ? printTime_ : Now());
}

bool BandReport::renderAt(QPagedPaintDevice& device, const QDateTime& when) const {
  // The device's own layout: in the preview the user may have chosen another sheet.
  const QPageLayout layout = device.pageLayout();
  QPainter painter;
  if (!painter.begin(&device)) return false;
  FontCache fonts;
  // Printers may resolve differently across and down the sheet.
  const QPointF scale(device.logicalDpiX() / kDpi, device.logicalDpiY() / kDpi);
  const std::vector<ReportPage> pages = pagesFor(layout);
  const int width = bodyWidth(layout);
  // Measured up from the bottom of the body: with a height of 1084 and a footer of 30 it is 1054.
  const int footerTop = bodyHeight(layout) - Band(BandKind::PageFooter).height;
  for (size_t i = 0; i < pages.size(); ++i) {
    const ReportPage& page = pages[i];
    // Beginning the painter has already opened the first page; a call for page 0 would put out a
    // blank sheet.
    if (i > 0) device.newPage();
    const int number = int(i);
    int top = 0;
    // Each call moves top down by the band's height, so the order of the calls is the order on the
    // page.
    auto paint = [&](BandKind kind, int row = -1) {
      paintBand(painter, fonts, scale, width, Band(kind), top, number, row, when);
      top += Band(kind).height;
    };
    paint(BandKind::PageHeader);
    if (page.title) paint(BandKind::Title);
    paint(BandKind::ColumnHeader);
    for (int r = page.firstRecord; r < page.firstRecord + page.recordCount; ++r) {
      paint(BandKind::Detail, r);
    }
    if (page.summary) paint(BandKind::Summary);
    // Skips any space left over, so the footer stays in one place on short pages too.
    top = footerTop;
    paint(BandKind::PageFooter);
  }
  return painter.end();
}

bool BandReport::PrintToPdf(const QString& fileName, QString* error) const {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  try {
    SafeSave save(fileName);
    {
      // The inner block destroys the printer before Commit, so it has let go of the file by the
      // time that takes the target's place. A failed rendering returns from inside the block and
      // never reaches Commit.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(save.LibraryPath());
      printer.setPageLayout(pageLayout_);
      printer.setDocName(documentName_);
      printer.setCreator(QStringLiteral("ordal"));
      // Both checks are needed: painting may end normally while the printer reports an error.
      if (!renderAt(printer, printTime_.isValid() ? printTime_ : Now()) ||
          printer.printerState() == QPrinter::Error) {
        return fail(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(fileName)));
      }
    }
    save.Commit();
  } catch (const OrdalError& e) {
    // Only OrdalError becomes a returned reason; other exceptions pass on to the caller.
    return fail(e.message());
  }
  return true;
}

void BandReport::Preview(QWidget* parent) const {
  // Taken once, so every repaint of the preview and the printed copy carry the same time.
  const QDateTime when = printTime_.isValid() ? printTime_ : Now();
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(pageLayout_);
  printer.setDocName(documentName_);
  QPrintPreviewDialog dialog(&printer, parent);
  if (!documentName_.isEmpty()) dialog.setWindowTitle(documentName_);
  // The signal comes for each repaint and for printing. It calls renderAt, not Render, which would
  // put the report's own sheet back over the one the user picked.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [this, when](QPrinter* device) { renderAt(*device, when); });
  dialog.exec();
}

}  // namespace ordal
