#pragma once
// The report page as a PDF file. The drawing lives in the PDF plugin (cli/pdf_plugin.h), loaded
// on demand; this side makes the file appear whole or not at all:
//   writeReportPdfFile("out/report.pdf", lines, error)
// follows the path one name at a time, judging every symbolic link on it as the case file's
// are (cases/path_walk.h), draws into an unnamed file in the folder reached (where the file
// system has none, ".report.pdf.XXXXXX" there), checks that the PDF is complete, syncs it, and
// links it in over "report.pdf" in that folder with one rename: a program stopped at any moment
// leaves no temporary file to see. A target that is no regular file (/dev/stdout, a pipe), or
// one reached through a link, gets the finished bytes written into it instead: nothing is
// renamed over a link's target.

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
