/*
 * A strip of a report page: its height and its elements.
 */
#pragma once

#include <vector>

#include "reports/report_element.h"

namespace ordal {

struct ReportBand {
  int height = 0;
  std::vector<ReportElement> elements;
};

}  // namespace ordal
