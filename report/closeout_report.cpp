/*
 * Turns an already worded closeout into text lines: a heading with the two case names, a
 * four-column table, then the drivers and the total. Amounts arrive as strings, so no number is
 * calculated or rounded here. A refusal takes the place of the table and of everything after it.
 */
#include "report/closeout_report.h"

#include "model/utf8.h"

#include <algorithm>
#include <array>

namespace varelto {

namespace {

// Rows of a label and three amounts, the amounts right-aligned under their titles.
std::vector<std::string> tableLines(const CloseoutTexts& texts) {
    std::vector<std::array<std::string, 4>> rows{{"", "Budget", "Actual", "Difference"}};
    for (const auto* part : {&texts.inputs, &texts.results})
        for (const CloseoutRow& row : *part)
            rows.push_back({row.caption, row.budget, row.actual, row.difference});
    // Widths count characters, not bytes, so a three-byte U+202F inside an amount takes one
    // column. The title row takes part too, so the last column is at least the 10 characters of
    // "Difference".
    std::array<std::size_t, 4> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 4; ++c)
            widths[c] = std::max(widths[c], utf8::codePointCount(row[c]));
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        // The subtraction cannot wrap below zero, because each width is the maximum over these
        // same rows.
        std::string text = row[0] + std::string(widths[0] - utf8::codePointCount(row[0]), ' ');
        for (std::size_t c = 1; c < 4; ++c)
            text += "  " + std::string(widths[c] - utf8::codePointCount(row[c]), ' ') + row[c];
        lines.push_back(std::move(text));
    }
    return lines;
}

} // namespace

std::vector<std::string> closeoutReport(const std::string& budgetName,
                                        const std::string& actualName, const CloseoutTexts& texts,
                                        std::optional<std::int32_t> head) {
    std::vector<std::string> lines{"CLOSEOUT - BUDGET AND ACTUAL", "Budget: " + budgetName,
                                   "Actual: " + actualName};
    if (head)
        lines.push_back("Amounts per head are for a pen of " + std::to_string(*head) + " head");
    // Tested after the heading, so a refused closeout still names its cases and, when given, the
    // head count.
    if (texts.refusal) {
        lines.push_back(*texts.refusal);
        return lines;
    }
    lines.emplace_back();
    for (std::string& text : tableLines(texts))
        lines.push_back(std::move(text));
    lines.emplace_back();
    lines.emplace_back("What explains the difference in net return per head:");
    for (const DriverLine& driver : texts.drivers) {
        lines.push_back(driver.caption + " = " + driver.amount);
        lines.push_back("  " + driver.words);
    }
    lines.push_back(texts.total.caption + " = " + texts.total.amount);
    return lines;
}

} // namespace varelto
