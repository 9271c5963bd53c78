#pragma once
// Drawing the report on paper or into a PDF: one page, the printer's dots as units,
// "MS Sans Serif" 8 pt, line i at x = 200, y = 200 + i * h (h: that line's text height).
// Needs a QGuiApplication for fonts.

#include <string>
#include <vector>

class QPrinter;

namespace varelto {

// Prints the lines on one page of a printer that is set up already (dialog accepted).
// Returns false when the printer could not start the job.
bool printReportPage(QPrinter& printer, const std::vector<std::string>& lines);

// The same page as a PDF file at 1200 dots per inch. Returns false when it cannot be written.
bool writeReportPdf(const std::string& path, const std::vector<std::string>& lines);

} // namespace varelto
