#include "report/report_page.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_folder.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPrinter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing_support::commandOutput;

class ReportPdf : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftotext is not installed";
        folder_.emplace("varelto-report");
    }
    std::string pdfPath() const { return folder_->path("report.pdf"); }

    std::optional<testing_support::TempFolder> folder_; // none when the test is skipped
};

std::vector<std::string> sampleLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 51; ++i)
        lines.push_back("Line" + std::to_string(i) + " = " + std::to_string(i * 7));
    lines[3] = " ";
    lines[7] = "Line7 Mär 1.234,50 €";
    return lines;
}

TEST_F(ReportPdf, OnePageWithEveryLineInOrder) {
    const std::vector<std::string> lines = sampleLines();
    ASSERT_TRUE(writeReportPdf(pdfPath(), lines));
    EXPECT_NE(commandOutput("pdfinfo '" + pdfPath() + "'").find("Pages:           1\n"),
              std::string::npos);
    // -layout keeps blank lines; drop them and the form feed to compare the printed ones.
    std::vector<std::string> printed;
    const std::string text = commandOutput("pdftotext -layout '" + pdfPath() + "' -");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \f") != std::string::npos) printed.push_back(line);
        start = end + 1;
    }
    std::vector<std::string> expected;
    for (const std::string& line : lines)
        if (line != " ") expected.push_back(line);
    EXPECT_EQ(printed, expected);
}

TEST_F(ReportPdf, LinesStartAt200DotsAndAreOneTextHeightApart) {
    ASSERT_TRUE(writeReportPdf(pdfPath(), sampleLines()));
    // Where the first word of each line sits, in points, from pdftotext's word boxes.
    const std::string boxes = commandOutput("pdftotext -bbox '" + pdfPath() + "' -");
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>Line(\d+)</word>)re");
    std::vector<std::pair<double, double>> firstWords(51, {-1.0, -1.0});
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
         it != std::sregex_iterator(); ++it)
        firstWords[std::stoul((*it)[3])] = {std::stod((*it)[1]), std::stod((*it)[2])};

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    // A PDF page is printable to its edges: no margins of our own shift the report.
    QFont font(installedFamily("MS Sans Serif"));
    font.setPointSize(8);
    const double lineHeight = QFontMetrics(font, &printer).height() * 72.0 / 1200.0;
    const double offset = 200 * 72.0 / 1200.0;

    // The box of a word starts at its glyphs, a fraction of a point inside the drawn cell.
    EXPECT_NEAR(firstWords[0].first, offset, 0.5);
    EXPECT_NEAR(firstWords[0].second, offset, 0.5);
    for (int i = 1; i < 51; ++i) {
        if (i == 3) continue; // the blank line
        EXPECT_NEAR(firstWords[static_cast<std::size_t>(i)].second - firstWords[0].second,
                    i * lineHeight, 0.05)
            << "line " << i;
        EXPECT_NEAR(firstWords[static_cast<std::size_t>(i)].first, firstWords[0].first, 0.01);
    }
}

// Whatever range the dialog chose, the job is the one page: a range of page 2 would print a
// blank page on a real queue.
TEST_F(ReportPdf, PageRangeChosenInTheDialogIsDropped) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath()));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    EXPECT_EQ(printReportPage(printer, sampleLines()), "");
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    EXPECT_TRUE(printer.pageRanges().isEmpty());
    EXPECT_NE(commandOutput("pdftotext '" + pdfPath() + "' -").find("Line50"), std::string::npos);
}

TEST(ReportPdfFailure, UnwritablePathReportsFalse) {
    EXPECT_FALSE(writeReportPdf("/nonexistent-dir/varelto/report.pdf", {"x"}));
}

} // namespace
} // namespace varelto

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
