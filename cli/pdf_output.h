#pragma once
// The report page as a PDF file. The drawing lives in the PDF plugin (cli/pdf_plugin.h), loaded
// on demand; this side makes the file appear whole or not at all:
//   writeReportPdfFile("out/report.pdf", lines, error)
// draws into an unnamed file in "out" (where the file system has none, "out/.report.pdf.XXXXXX"),
// checks that the PDF is complete, syncs it, and links it in over "out/report.pdf" with one
// rename: a program stopped at any moment leaves no temporary file to see. A target that is no
// regular file (/dev/stdout, a pipe) gets the finished bytes copied into it instead.

#include <string>
#include <vector>

namespace varelto::cli {

// Returns false, with a message in `error`, when the plugin is missing or the file cannot be
// written in full; the target is then left as it was.
bool writeReportPdfFile(const std::string& path, const std::vector<std::string>& lines,
                        std::string& error);

// Whether `bytes` ends in a complete PDF trailer whose cross-reference table is where the
// trailer says: a file cut short by a full disk fails this.
bool pdfLooksComplete(const std::string& bytes);

} // namespace varelto::cli
