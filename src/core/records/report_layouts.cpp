/*
 * Describes the printed reports as data and works out how their records fall onto pages.
 * ReportLayoutOf picks a fixed layout by kind; its line counts go through BandHeightsOf to give
 * band heights, its paper goes through PaperBodyHeight to give the usable height, and
 * PaginateReport turns both, with a record count, into record ranges. Positions are absolute
 * pixels that nothing here checks against PaperBodyWidth, so a changed column has to be fitted by
 * hand. Nothing is drawn here; the results are plain values.
 */
#include "records/report_layouts.h"
#include "records/report_header.h"

#include <algorithm>
#include <cmath>

namespace ordal {

const char* const kReportAmountFormat = "#,##0.00";

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kDpi = 96.0;

QString u(const char* text) { return QString::fromUtf8(text); }

ReportTitleItem item(int line, int captionX, const char* caption, TitleSlot slot, int valueX,
                     int valueWidth) {
  // Filled by position, so the order must follow the members of ReportTitleItem.
  return {line, captionX, u(caption), slot, valueX, valueWidth};
}

ReportColumn column(int line, int x, const char* title, const char* field, int width,
                    bool amount = false) {
  // An empty format marks a text column; only amount columns carry one.
  return {line,     x,
          u(title), QByteArray(field),
          width,    amount ? QString::fromLatin1(kReportAmountFormat) : QString()};
}

// The two title lines the payroll reports share; the widths of the description and of the
// batch description differ by sheet.
std::vector<ReportTitleItem> laiPanTitle(int descriptionWidth, int batchDescriptionWidth) {
  // Both lines share the x positions 168 and 240, which keeps their captions aligned. With widths
  // 721 and 561 both lines end at pixel 961; with 377 and 345 they end at 617 and 745, within the
  // 755 pixels of an A4 body.
  return {item(0, 0, "协议号:", TitleSlot::AgreementNumber, 56, 105),
          item(0, 168, "协议说明:", TitleSlot::Description, 240, descriptionWidth),
          item(1, 0, "币种:", TitleSlot::CurrencyItem, 56, 105),
          item(1, 168, "代发年月:", TitleSlot::Period, 240, 81),
          item(1, 328, "公共摘要:", TitleSlot::BatchDescription, 400, batchDescriptionWidth)};
}

ReportSummary totalAndCount(const char* field, int totalCaptionX, int totalX, int totalWidth,
                            int countCaptionX, int countX) {
  // Callers pass the x of the amount column as totalX, so that the total prints beneath the
  // amounts it adds up.
  return {true, totalCaptionX, QByteArray(field), totalX, totalWidth, countCaptionX, countX};
}

ReportSummary countOnly(int countCaptionX, int countX) {
  // For layouts without an amount column: there is no field to add up, and the zero positions go
  // unused while hasTotal is false.
  return {false, 0, QByteArray(), 0, 0, countCaptionX, countX};
}

ReportLayout laiPan() {
  // Designated initializers must keep the member order of ReportLayout. detailLines is left out
  // here and stays 1. The last column ends at 1288 + 104 = 1392, inside the 1401 pixels of this
  // paper's body.
  return {.kind = ReportKind::LaiPan,
          .paper = ReportPaper::Continuous15x11,
          .titleLines = 2,
          .titleItems = laiPanTitle(721, 561),
          .columns = {column(0, 0, "户名", "xEacNam", 273), column(0, 280, "账号", "xEacNbr", 201),
                      column(0, 488, "金额", "xTrxAmt", 113, true),
                      column(0, 648, "参考号", "xCprAct", 89),
                      column(0, 752, "交易摘要", "xTrxTxt", 297),
                      column(0, 1056, "其他行开户行", "xEacBnk", 225),
                      column(0, 1288, "其他行开户地", "xEacCty", 104)},
          .summary = totalAndCount("xTrxAmt", 448, 488, 113, 1248, 1320)};
}

ReportLayout huiPanSucc() {
  return {.kind = ReportKind::HuiPanSucc,
          .paper = ReportPaper::A4,
          .titleLines = 2,
          .titleItems = laiPanTitle(377, 345),
          .columns = {column(0, 0, "户名", "zEacNam", 273), column(0, 280, "账号", "zEacNbr", 201),
                      column(0, 488, "金额", "zTrxAmt", 113, true),
                      column(0, 624, "参考号", "zCprAct", 89)},
          .summary = totalAndCount("zTrxAmt", 448, 488, 113, 608, 680)};
}

ReportLayout huiPanFail() {
  // The amount printed is the one that went through; the original amount is not printed.
  return {.kind = ReportKind::HuiPanFail,
          .paper = ReportPaper::Continuous15x11,
          .titleLines = 2,
          .titleItems = laiPanTitle(721, 561),
          .columns = {column(0, 0, "户名", "zEacNam", 273), column(0, 280, "账号", "zEacNbr", 201),
                      column(0, 488, "金额", "zTrxAmt", 113, true),
                      column(0, 648, "参考号", "zCprAct", 89),
                      column(0, 752, "错误信息", "zErrTxt", 641)},
          .summary = totalAndCount("zTrxAmt", 448, 488, 113, 1248, 1320)};
}

ReportLayout batchLaiPan() {
  return {.kind = ReportKind::BatchLaiPan,
          .paper = ReportPaper::A4,
          .titleLines = 1,  // the printing date and time only
          .detailLines = 2,
          .columns = {column(0, 0, "证件国别", "XCNRCOD", 113),
                      column(0, 120, "证件类别", "XCTFTYP", 121),
                      column(0, 248, "证件号码", "XCTFIDC", 177),
                      column(0, 440, "客户姓名", "XCLTNAM", 121),
                      column(0, 576, "证件签发日", "XISUDAT", 89),
                      column(0, 672, "证件到期日", "XVALDAT", 81),
                      column(1, 0, "客户性别", "XCLTGND", 41),
                      column(1, 120, "交易金额", "XTRXAMT", 121, true),
                      column(1, 248, "电子邮件地址", "XCLTEML", 177),
                      column(1, 440, "手机号码", "XCLTMBL", 121),
                      column(1, 576, "职业", "XVCTCOD", 177)},
          .summary = totalAndCount("XTRXAMT", 80, 120, 161, 608, 680)};
}

ReportLayout batchHuiPanSucc() {
  return {
      .kind = ReportKind::BatchHuiPanSucc,
      .paper = ReportPaper::A4,
      .titleLines = 2,
      .titleItems = {item(0, 0, "协议号:", TitleSlot::AgreementNumber, 56, 105),
                     item(1, 0, "批次:", TitleSlot::BatchNumber, 56, 105),
                     item(1, 168, "开户日期:", TitleSlot::OpeningDate, 240, 121),
                     item(1, 368, "开户网点:", TitleSlot::OpeningBranch, 440, 307)},
      .columns = {column(0, 0, "客户姓名", "zCltNam", 209),
                  column(0, 216, "证件号码", "zCtfIdc", 225),
                  column(0, 456, "账号", "zEacNbr", 153), column(0, 624, "凭证号", "zPsbNbr", 129)},
      .summary = countOnly(608, 680)};
}

ReportLayout batchHuiPanFail() {
  return {
      .kind = ReportKind::BatchHuiPanFail,
      .paper = ReportPaper::Continuous15x11,
      .titleLines = 1,
      .titleItems = {item(0, 0, "协议号:", TitleSlot::AgreementNumber, 56, 105),
                     item(0, 176, "批次:", TitleSlot::BatchNumber, 232, 105),
                     item(0, 344, "开户日期:", TitleSlot::OpeningDate, 416, 121),
                     item(0, 544, "开户网点:", TitleSlot::OpeningBranch, 616, 513)},
      .columns = {column(0, 0, "客户姓名", "zCltNam", 225),
                  column(0, 232, "证件号码", "zCtfIdc", 249),
                  column(0, 488, "账号", "zEacNbr", 169), column(0, 664, "凭证号", "zPsbNbr", 145),
                  column(0, 816, "失败原因", "zErrTxt", 577)},
      .summary = countOnly(1232, 1304)};
}

// Rounds down so that the body never exceeds the printable area. The small addend keeps a product
// that should be whole, but comes out a hair below it in floating point, from losing a pixel.
int toPixels(double mm) { return int(std::floor(mm / kMmPerInch * kDpi + 1e-9)); }

}  // namespace

PaperSheet PaperOf(ReportPaper paper) {
  switch (paper) {
    case ReportPaper::A4:
      return {210.0, 297.0, 5.08};
    case ReportPaper::Continuous15x11:
      return {381.0, 279.4, 5.08};
  }
  // Reached only by a value outside the enum; the sheet then has zero size.
  return {};
}

int PaperBodyWidth(ReportPaper paper) {
  const PaperSheet p = PaperOf(paper);
  // The margin comes off both sides: A4 gives 210 - 10.16 = 199.84 mm, which is 755 pixels.
  return toPixels(p.widthMm - 2 * p.marginMm);
}

int PaperBodyHeight(ReportPaper paper) {
  const PaperSheet p = PaperOf(paper);
  return toPixels(p.heightMm - 2 * p.marginMm);
}

QString TitleSlotValue(const ReportHeader& header, TitleSlot slot) {
  switch (slot) {
    case TitleSlot::AgreementNumber:
      return header.agreementNumber;
    case TitleSlot::Description:
      return header.description;
    case TitleSlot::CurrencyItem:
      return header.currencyItem;
    case TitleSlot::Period:
      return header.period;
    case TitleSlot::BatchDescription:
      return header.batchDescription;
    case TitleSlot::BatchNumber:
      return header.batchNumber;
    case TitleSlot::OpeningDate:
      return header.openingDate;
    case TitleSlot::OpeningBranch:
      return header.openingBranch;
  }
  return {};
}

const ReportLayout& ReportLayoutOf(ReportKind kind) {
  // Indexed by the numeric value of the kind, so the order here must match ReportKind. The layouts
  // are built once, on the first call, and the returned reference stays valid until the program
  // ends.
  static const ReportLayout layouts[] = {laiPan(),      huiPanSucc(),      huiPanFail(),
                                         batchLaiPan(), batchHuiPanSucc(), batchHuiPanFail()};
  return layouts[int(kind)];
}

QString ReportTotalCaption() { return QStringLiteral("合计:"); }

QString ReportCountCaption() { return QStringLiteral("总记录数:"); }

QString ReportAmountText(Currency value, const QString& format) {
  if (format == QLatin1String(kReportAmountFormat)) return value.ToDisplay();
  return QString::fromLatin1(value.ToText());
}

QString ReportPrintTimeText(const QDateTime& when) {
  return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

ReportBandHeights BandHeightsOf(const ReportLayout& layout) {
  ReportBandHeights h;
  h.pageHeader = 36;
  // Two title lines give 2 * 20 + 8 = 48 pixels; the constant parts here and below are spacing
  // around the text lines.
  h.title = layout.titleLines * kReportLineHeight + 8;
  h.columnHeader = layout.detailLines * kReportLineHeight + 6;  // the titles and a line below
  h.detail = layout.detailLines * kReportLineHeight;
  h.summary = kReportLineHeight + 10;  // a line above the totals
  h.pageFooter = 28;
  return h;
}

std::vector<ReportPage> PaginateReport(int bodyHeight, const ReportBandHeights& heights,
                                       int recordCount) {
  std::vector<ReportPage> pages;
  // These bands repeat on every page, so their height is lost to records each time.
  const int frame = heights.pageHeader + heights.columnHeader + heights.pageFooter;
  // Keeps the division below defined when the detail height is zero.
  const int detail = std::max(1, heights.detail);
  recordCount = std::max(0, recordCount);
  int next = 0;
  int left = 0;  // space left under the records of the last page
  // The body runs once even without records, which gives an empty table its page with the
  // headings.
  do {
    ReportPage page;
    page.title = pages.empty();
    page.firstRecord = next;
    const int room = bodyHeight - frame - (page.title ? heights.title : 0);
    // Room can be smaller than one detail band, or negative. Taking at least one record makes next
    // advance, so the loop ends.
    const int fits = std::max(1, room / detail);
    page.recordCount = std::min(fits, recordCount - next);
    next += page.recordCount;
    // Negative when a forced record overflows the page; the summary then goes to a page of its
    // own.
    left = room - page.recordCount * detail;
    pages.push_back(page);
  } while (next < recordCount);
  // Example for a body of 1084, a frame of 90, a title of 48, a detail of 20 and a summary of 30:
  // page one has room for 946, so 47 records. With 45 records 46 pixels are left and the summary
  // fits; with 46 only 26 are left and it moves to a new page.
  if (left >= heights.summary) {
    pages.back().summary = true;
  } else {
    ReportPage page;
    // An empty range starting past the last record, so walking the pages' ranges still covers each
    // record once.
    page.firstRecord = recordCount;
    page.summary = true;
    pages.push_back(page);
  }
  return pages;
}

}  // namespace ordal
