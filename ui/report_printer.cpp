/*
 * Prints report lines along one path: print() takes them from the form and hands them to the
 * overload, which checks for a default printer, runs the dialog and prints the page.
 */
#include "ui/report_printer.h"

#include "report/report_page.h"
#include "ui/errors.h"
#include "ui/input_form.h"
#include "ui/message_area.h"

#include <QPrinter>

namespace varelto {

ReportPrinter::ReportPrinter(QWidget& window, const WindowServices& services, const InputForm& form,
                             MessageArea& message)
    : window_(window), services_(services), form_(form), message_(message) {}

void ReportPrinter::print() {
    message_.clear();
    // Composed before the printer is asked for: what the labels show at the click.
    print(form_.reportLines());
}

void ReportPrinter::print(const std::vector<std::string>& lines) {
    message_.clear();
    if (!services_.hasDefaultPrinter())
        throw NoPrinterError("There is no default printer currently selected");
    QPrinter printer(QPrinter::HighResolution);
    // A false result from the dialog ends the call quietly, without an exception.
    if (!services_.runPrintDialog(window_, printer)) return;
    // An empty string means success; other text becomes the exception's message.
    const std::string failure = printReportPage(printer, lines);
    if (!failure.empty()) throw NoPrinterError(failure);
}

} // namespace varelto
