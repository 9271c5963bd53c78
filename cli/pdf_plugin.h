#pragma once
// The interface between varelto-cli and its PDF plugin. The plugin holds the Qt page drawing
// (report/report_page), so that the command itself links no Qt and loads it only for --pdf.

#include <cstddef>

// The plugin's file name; varelto-cli looks for it beside itself, then in the package's
// library folder.
#define VARELTO_PDF_PLUGIN_FILE "varelto-pdf.so"
#define VARELTO_PDF_PLUGIN_ENTRY "varelto_write_report_pdf"

extern "C" {
// Draws the report lines on one page into the PDF file at `path`. Returns 0 when the page was
// drawn and the file closed; otherwise a non-zero value with a message in `error` (always
// NUL-terminated, cut to `errorSize` bytes).
using VareltoWriteReportPdf = int (*)(const char* path, const char* const* lines, std::size_t count,
                                      char* error, std::size_t errorSize);
}
