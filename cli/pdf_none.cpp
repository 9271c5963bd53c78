/*
 * Refuses each PDF request with a fixed message, touching neither path nor lines.
 */
#include "cli/pdf_output.h"

namespace varelto::cli {

bool writeReportPdfFile(const std::string&, const std::vector<std::string>&, std::string& error) {
    error = "PDF output needs the Qt build of varelto-cli";
    return false;
}

} // namespace varelto::cli
