#pragma once

#include <QString>

#include "records/record_table.h"
#include "records/report_header.h"
#include "records/report_layouts.h"
#include "reports/band_report.h"

class QWidget;

namespace ordal {

// Which records of a return a report lists: the page "成功" or "失败".
enum class ReturnRecords { Succeeded, Failed };

// A printed report of one of the fixed layouts: the bands are built from the layout, the
// title-band values from the header, and the records are a snapshot of the given table (in
// its current order), so later changes of the document do not reach the report.
// Throws OrdalError when the table lacks a field the layout prints.
class LayoutReport {
 public:
  LayoutReport(ReportKind kind, const ReportHeader& header, const RecordTable& source);
  virtual ~LayoutReport();
  LayoutReport(const LayoutReport&) = delete;
  LayoutReport& operator=(const LayoutReport&) = delete;

  const ReportLayout& Layout() const { return layout_; }
  const ReportHeader& Header() const { return header_; }
  // The report's own records.
  const RecordTable& Table() const { return table_; }
  BandReport& Engine() { return report_; }
  const BandReport& Engine() const { return report_; }

  // The modal print preview; the user prints from there.
  void Preview(QWidget* parent) const { report_.Preview(parent); }
  bool PrintToPdf(const QString& fileName, QString* error = nullptr) const {
    return report_.PrintToPdf(fileName, error);
  }

 private:
  void copyRecords(const RecordTable& source);
  void buildBands();

  const ReportLayout& layout_;
  ReportHeader header_;
  RecordTable table_;
  BandReport report_;
};

}  // namespace ordal
