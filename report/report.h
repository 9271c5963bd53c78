#pragma once
// The data-and-results report: the 51 lines printed on one page, composed only from the
// texts on screen (case label, date label, the seventeen boxes, the fifteen value labels).

#include "model/budget.h"
#include "model/inputs.h"

#include <array>
#include <string>
#include <vector>

namespace varelto {

inline constexpr int kReportLineCount = 51;

struct ReportTexts {
    std::string caseLabel;
    std::string dateLabel;
    std::array<std::string, kInputCount> inputs;   // input order
    std::array<std::string, kOutputCount> results; // calculation order
};

std::vector<std::string> buildReport(const ReportTexts& texts);

} // namespace varelto
