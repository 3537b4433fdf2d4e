/*
 * Checks the report layouts listed in kKinds against the table they print and the paper they are
 * printed on, then checks how records are split into pages. The list drives two tests: the
 * parameterised one defines the table for a kind and holds the layout's bands against it, and the
 * last one feeds the layout's real band heights to PaginateReport. In between, fixed numbers pin
 * down the paper sizes, the amount and time texts, and the page breaks on a small body of 100. The
 * horizontal checks share expectNoOverlap, which takes each band as a list of spans.
 */
#include "records/report_layouts.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

#include "records/file_kind.h"
#include "records/layouts.h"

namespace ordal {
namespace {

// The file kind and the firstTable flag go to DefineTableForKind to pick the table whose fields
// the layout must match. The paper is the expected answer, not an input.
struct KindCase {
  ReportKind kind;
  int fileKind;
  bool firstTable;
  ReportPaper paper;
};

// A return file kind appears twice, once for each value of firstTable: HuiPanSucc and HuiPanFail
// share kPayrollReturn and differ in that flag. An entry added here is picked up by both the
// parameterised suite and RealLayoutsFillPages.
const KindCase kKinds[] = {
    {ReportKind::LaiPan, kPayrollData, true, ReportPaper::Continuous15x11},
    {ReportKind::HuiPanSucc, kPayrollReturn, true, ReportPaper::A4},
    {ReportKind::HuiPanFail, kPayrollReturn, false, ReportPaper::Continuous15x11},
    {ReportKind::BatchLaiPan, kBatchData, true, ReportPaper::A4},
    {ReportKind::BatchHuiPanSucc, kBatchReturn, true, ReportPaper::A4},
    {ReportKind::BatchHuiPanFail, kBatchReturn, false, ReportPaper::Continuous15x11},
};

// A stretch of one printed line from left up to, but not including, right, so a span ending at 80
// and another starting at 80 do not collide.
struct Span {
  int line;
  int left;
  int right;
  QString what;
};

// No two things printed on one line overlap.
void expectNoOverlap(std::vector<Span> spans, const char* band) {
  // With the spans ordered by line and then by left edge, comparing neighbours is enough: if each
  // one ends before the next starts, no two further apart can meet.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.line != b.line ? a.line < b.line : a.left < b.left;
  });
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].line != spans[i - 1].line) continue;
    EXPECT_LE(spans[i - 1].right, spans[i].left)
        << band << ": " << spans[i - 1].what.toStdString() << " / " << spans[i].what.toStdString();
  }
}

class ReportLayoutTest : public ::testing::TestWithParam<KindCase> {};

// Every printed field is a field of the document's table, amounts are currency fields with
// the display format, and the bands fit the sheet without overlapping.
TEST_P(ReportLayoutTest, FieldsAndGeometryFitTheDocument) {
  const KindCase& c = GetParam();
  const ReportLayout& layout = ReportLayoutOf(c.kind);
  EXPECT_EQ(layout.kind, c.kind);
  EXPECT_EQ(layout.paper, c.paper);
  RecordTable table;
  ASSERT_TRUE(DefineTableForKind(table, c.fileKind, c.firstTable));
  const int width = PaperBodyWidth(layout.paper);

  std::vector<Span> columns;
  for (const ReportColumn& column : layout.columns) {
    const int field = table.FieldIndex(column.field);
    // Fatal, because the index is used for table.Field on the next line and a name the table lacks
    // comes back negative.
    ASSERT_GE(field, 0) << column.field.constData();
    const bool amount = table.Field(field).type == FieldType::Currency;
    // Comparing the two truths catches both mistakes: a currency column without the format, and a
    // column of another type that has it.
    EXPECT_EQ(amount, column.format == QLatin1String("#,##0.00")) << column.field.constData();
    EXPECT_LT(column.line, layout.detailLines);
    EXPECT_LE(column.x + column.width, width) << column.field.constData();
    columns.push_back({column.line, column.x, column.x + column.width, column.title});
  }
  expectNoOverlap(columns, "detail");

  std::vector<Span> title;
  for (const ReportTitleItem& item : layout.titleItems) {
    EXPECT_LT(item.line, layout.titleLines);
    EXPECT_LT(item.captionX, item.valueX);
    EXPECT_LE(item.valueX + item.valueWidth, width) << item.caption.toStdString();
    // Caption and value count as one span, from the start of the caption to the right edge of the
    // value.
    title.push_back({item.line, item.captionX, item.valueX + item.valueWidth, item.caption});
  }
  expectNoOverlap(title, "title");

  const ReportSummary& s = layout.summary;
  EXPECT_EQ(s.hasTotal, !s.totalField.isEmpty());
  std::vector<Span> summary = {{0, s.countCaptionX, s.countX, ReportCountCaption()}};
  if (s.hasTotal) {
    const int field = table.FieldIndex(s.totalField);
    ASSERT_GE(field, 0);
    EXPECT_EQ(table.Field(field).type, FieldType::Currency);
    summary.push_back({0, s.totalCaptionX, s.totalX + s.totalWidth, ReportTotalCaption()});
  }
  EXPECT_LT(s.countX, width);
  expectNoOverlap(summary, "summary");
}

INSTANTIATE_TEST_SUITE_P(AllReports, ReportLayoutTest, ::testing::ValuesIn(kKinds));

// Only the reports of the payroll kinds sum their amounts.
TEST(ReportLayouts, TotalsAndTheFailedAmount) {
  // BatchLaiPan is expected to have a total as well; the two batch return reports below have none.
  EXPECT_EQ(ReportLayoutOf(ReportKind::LaiPan).summary.totalField, "xTrxAmt");
  EXPECT_EQ(ReportLayoutOf(ReportKind::HuiPanFail).summary.totalField, "zTrxAmt");
  EXPECT_EQ(ReportLayoutOf(ReportKind::BatchLaiPan).summary.totalField, "XTRXAMT");
  EXPECT_FALSE(ReportLayoutOf(ReportKind::BatchHuiPanSucc).summary.hasTotal);
  EXPECT_FALSE(ReportLayoutOf(ReportKind::BatchHuiPanFail).summary.hasTotal);
  for (const ReportColumn& column : ReportLayoutOf(ReportKind::HuiPanFail).columns) {
    EXPECT_NE(column.field, "zCprAmt");
  }
}

// 210 x 297 mm and 381 x 279.4 mm less 5.08 mm on each side, at 96 dpi.
TEST(ReportLayouts, PaperBodies) {
  // For A4, 210 - 10.16 = 199.84 mm, and 199.84 / 25.4 * 96 gives 755.3. The fraction is cut off,
  // not rounded: the wide sheet comes to 1401.6 and must give 1401.
  EXPECT_EQ(PaperBodyWidth(ReportPaper::A4), 755);
  EXPECT_EQ(PaperBodyHeight(ReportPaper::A4), 1084);
  EXPECT_EQ(PaperBodyWidth(ReportPaper::Continuous15x11), 1401);
  EXPECT_EQ(PaperBodyHeight(ReportPaper::Continuous15x11), 1017);
}

TEST(ReportLayouts, AmountAndTimeTexts) {
  const QString format = QString::fromLatin1(kReportAmountFormat);
  const Currency total =
      Currency::Parse("1000") + Currency::Parse("2500.50") + Currency::Parse("0.50");
  EXPECT_EQ(ReportAmountText(total, format), QStringLiteral("3,501.00"));
  EXPECT_EQ(ReportAmountText(Currency(), format), QStringLiteral("0.00"));
  // A half cent goes away from zero, so -.125 becomes -.13.
  EXPECT_EQ(ReportAmountText(Currency::Parse("-1234567.125"), format),
            QStringLiteral("-1,234,567.13"));
  // An empty format gives the plain value, with neither grouping nor padding to two decimals.
  EXPECT_EQ(ReportAmountText(Currency::Parse("1234.5"), QString()), QStringLiteral("1234.5"));
  EXPECT_EQ(ReportPrintTimeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
            QStringLiteral("2026-01-02 03:04:05"));
}

// The pages are written as first record, record count, title, summary; {4, 0, false, true} is a
// page that carries the summary and no records.
struct PageCase {
  const char* name;
  int records;
  std::vector<ReportPage> pages;
};

// A body of 100 with bands: page header 10, title 20, column header 10, detail 10, summary 15,
// page footer 10: the first page holds 5 records, the others 7.
TEST(PaginateReport, PageBreaks) {
  // Three records take 30 of the first page's 50 and leave 20 for the summary of 15. With four,
  // just 10 is left, so the summary moves to a page of its own.
  const ReportBandHeights h{10, 20, 10, 10, 15, 10};
  const PageCase cases[] = {
      {"empty", 0, {{0, 0, true, true}}},
      {"summary fits", 3, {{0, 3, true, true}}},
      {"summary just misses", 4, {{0, 4, true, false}, {4, 0, false, true}}},
      {"first page full", 5, {{0, 5, true, false}, {5, 0, false, true}}},
      {"second page", 10, {{0, 5, true, false}, {5, 5, false, true}}},
      {"second page full", 12, {{0, 5, true, false}, {5, 7, false, false}, {12, 0, false, true}}},
      {"third page", 13, {{0, 5, true, false}, {5, 7, false, false}, {12, 1, false, true}}},
  };
  for (const PageCase& c : cases) {
    EXPECT_EQ(PaginateReport(100, h, c.records), c.pages) << c.name;
  }
}

// A detail band taller than the page still moves on, one record a page.
TEST(PaginateReport, OversizedDetailEnds) {
  const ReportBandHeights h{10, 20, 10, 500, 15, 10};
  const std::vector<ReportPage> expected = {
      {0, 1, true, false}, {1, 1, false, false}, {2, 0, false, true}};
  EXPECT_EQ(PaginateReport(100, h, 2), expected);
}

// With the real bands: the records run on without gap or repeat, each page's bands fit the
// sheet, the title is on page one and the summary on the last page only.
TEST(PaginateReport, RealLayoutsFillPages) {
  for (const KindCase& c : kKinds) {
    const ReportLayout& layout = ReportLayoutOf(c.kind);
    const ReportBandHeights h = BandHeightsOf(layout);
    const int body = PaperBodyHeight(layout.paper);
    for (int records : {0, 1, 44, 45, 46, 47, 48, 49, 50, 95, 96, 97, 1000}) {
      const std::vector<ReportPage> pages = PaginateReport(body, h, records);
      ASSERT_FALSE(pages.empty());
      int next = 0;
      for (size_t i = 0; i < pages.size(); ++i) {
        const ReportPage& p = pages[i];
        EXPECT_EQ(p.firstRecord, next);
        next += p.recordCount;
        EXPECT_EQ(p.title, i == 0);
        EXPECT_EQ(p.summary, i + 1 == pages.size());
        const int used = h.pageHeader + (p.title ? h.title : 0) + h.columnHeader +
                         p.recordCount * h.detail + (p.summary ? h.summary : 0) + h.pageFooter;
        EXPECT_LE(used, body) << int(c.kind) << " " << records << " page " << i;
        // A page is not left short of records the next page carries.
        if (i + 1 < pages.size() && pages[i + 1].recordCount > 0) {
          EXPECT_GT(used + h.detail, body);
        }
      }
      // Together with the firstRecord check above, this proves that each page starts where the one
      // before ended and that the last one ends at the total.
      EXPECT_EQ(next, records);
    }
  }
}

}  // namespace
}  // namespace ordal
