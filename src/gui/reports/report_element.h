#pragma once

#include <QString>
#include <Qt>

#include "records/report_layouts.h"

namespace ordal {

enum class ElementKind {
  Label,        // a fixed text
  Field,        // a field of the current record, through the cell text and the display format
  PageNumber,   // the page's number, from 1
  DateTime,     // the printing date and time
  RecordCount,  // the number of records printed
  Sum,          // the sum of a currency field over the records printed, in the display format
  Line          // a horizontal line across the band
};

// One printed thing of a band. Coordinates are pixels at 96 dpi from the band's top left; a
// width of 0 reaches the band's right edge. Texts that do not fit their width end in an
// ellipsis rather than running into the next element.
struct ReportElement {
  ElementKind kind = ElementKind::Label;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = kReportLineHeight;
  QString text{};    // Label
  int field = -1;    // Field, Sum
  QString format{};  // Field, Sum: "#,##0.00"
  Qt::Alignment alignment = Qt::AlignLeft;
  int pointSize = 10;
  bool bold = false;
};

}  // namespace ordal
