#pragma once
// Drawing the report on paper or into a PDF: one page, the printer's dots as units measured
// from the top left of the printable area (no margins of our own), the design's
// "MS Sans Serif" 8 pt (drawn in the installed family that stands in for it), line i at
// x = 200, y = 200 + i * h (h: that line's text height). Needs a QGuiApplication for fonts.

#include <string>
#include <string_view>
#include <vector>

class QPrinter;
class QString;

namespace varelto {

// The installed, metric-compatible family that stands in for a family of the design, for the
// window and the printed page alike: "Arial" -> "Liberation Sans", "Times New Roman" ->
// "Liberation Serif", "MS Sans Serif" -> "Liberation Sans". Other names pass unchanged.
QString installedFamily(std::string_view designFamily);

// Prints the lines on the one page of a one-page job, on a printer that is set up already
// (dialog accepted): whatever page range or page set the dialog chose is dropped. Returns why
// the job could not be started or finished, or an empty text when it was printed.
std::string printReportPage(QPrinter& printer, const std::vector<std::string>& lines);

// The same page as a PDF file at 1200 dots per inch. Returns false when it cannot be written.
bool writeReportPdf(const std::string& path, const std::vector<std::string>& lines);

} // namespace varelto
