#pragma once
// The report page as a PDF file, when this build has Qt.

#include <string>
#include <vector>

namespace varelto::cli {

// Returns false, with the reason in `error`, when the file cannot be written.
bool writeReportPdfFile(const std::string& path, const std::vector<std::string>& lines,
                        std::string& error);

} // namespace varelto::cli
