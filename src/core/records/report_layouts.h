#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

#include "records/currency.h"
#include "records/report_header.h"

namespace ordal {

// What the six printed reports hold and where. Positions and widths are pixels at 96 dots per
// inch from the band's left edge.

enum class ReportKind {
  LaiPan,           // payroll and withholding data
  HuiPanSucc,       // payroll and withholding return, succeeded records
  HuiPanFail,       // the same, failed records
  BatchLaiPan,      // batch account-opening data
  BatchHuiPanSucc,  // batch account-opening return, succeeded records
  BatchHuiPanFail,  // the same, failed records
};

enum class ReportPaper {
  A4,              // 210 x 297 mm, portrait
  Continuous15x11  // 381 mm wide, 279.4 mm long (continuous stationery), portrait
};

struct PaperSheet {
  double widthMm = 0;
  double heightMm = 0;
  double marginMm = 0;  // on every side
};
PaperSheet PaperOf(ReportPaper paper);

// The printable area of a sheet in whole pixels at 96 dpi (what is inside the margins).
int PaperBodyWidth(ReportPaper paper);
int PaperBodyHeight(ReportPaper paper);

enum class TitleSlot {
  AgreementNumber,
  Description,
  CurrencyItem,
  Period,
  BatchDescription,
  BatchNumber,
  OpeningDate,
  OpeningBranch
};
QString TitleSlotValue(const ReportHeader& header, TitleSlot slot);

// One caption and value of the title band; line 0 is the first.
struct ReportTitleItem {
  int line = 0;
  int captionX = 0;
  QString caption;
  TitleSlot slot = TitleSlot::AgreementNumber;
  int valueX = 0;
  int valueWidth = 0;
};

// One column: its title in the column header and its field in the detail band.
struct ReportColumn {
  int line = 0;
  int x = 0;
  QString title;
  QByteArray field;
  int width = 0;
  QString format;  // "#,##0.00" for amounts; empty for texts
};

struct ReportSummary {
  bool hasTotal = false;
  int totalCaptionX = 0;  // "合计:"
  QByteArray totalField;
  int totalX = 0;
  int totalWidth = 0;
  int countCaptionX = 0;  // "总记录数:"
  int countX = 0;
};

struct ReportLayout {
  ReportKind kind = ReportKind::LaiPan;
  ReportPaper paper = ReportPaper::A4;
  int titleLines = 1;
  std::vector<ReportTitleItem> titleItems{};
  int detailLines = 1;
  std::vector<ReportColumn> columns;
  ReportSummary summary;
};

const ReportLayout& ReportLayoutOf(ReportKind kind);

extern const char* const kReportAmountFormat;  // "#,##0.00"
QString ReportTotalCaption();                  // "合计:"
QString ReportCountCaption();                  // "总记录数:"

// An amount in a report's display format; formats other than "#,##0.00" show the amount as
// the files store it.
QString ReportAmountText(Currency value, const QString& format);

// The printing date and time of the title band.
QString ReportPrintTimeText(const QDateTime& when);

// --- page breaks ---

// Band heights in pixels at 96 dpi.
struct ReportBandHeights {
  int pageHeader = 0;
  int title = 0;
  int columnHeader = 0;
  int detail = 0;
  int summary = 0;
  int pageFooter = 0;
};

// The height of one printed line of 10 pt text.
constexpr int kReportLineHeight = 20;
// The bands of a report: one line per title line and per detail line.
ReportBandHeights BandHeightsOf(const ReportLayout& layout);

// What one page holds: records [firstRecord, firstRecord + recordCount), the title band (the
// first page only) and the summary (the last page only).
struct ReportPage {
  int firstRecord = 0;
  int recordCount = 0;
  bool title = false;
  bool summary = false;
  bool operator==(const ReportPage&) const = default;
};

// Lays the records out on pages of the given body height. Every page carries the page header,
// the column header and the page footer; the title band comes first on page one; the summary
// follows the last record, on a page of its own when it no longer fits. An empty table gives
// one page with the headings and the summary. A page always takes at least one record, so a
// detail band taller than a page still ends.
std::vector<ReportPage> PaginateReport(int bodyHeight, const ReportBandHeights& heights,
                                       int recordCount);

}  // namespace ordal
