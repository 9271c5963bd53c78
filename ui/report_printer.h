#pragma once
// Print: the data-and-results report of the case as the form shows it at the click, on the
// printer chosen in the print dialog. Nothing counts as printed that was not: no default
// printer, a job that cannot start or one that cannot finish is thrown as NoPrinterError with why.

#include "ui/services.h"

#include <string>
#include <vector>

class QWidget;

namespace varelto {

class InputForm;
class MessageArea;

class ReportPrinter {
  public:
    // The dialog opens over window; services gives the printer and its dialog.
    ReportPrinter(QWidget& window, const WindowServices& services, const InputForm& form,
                  MessageArea& message);

    // The Print button.
    void print();
    // Other lines on the same page, on the printer chosen in the same dialog (the closeout).
    void print(const std::vector<std::string>& lines);

  private:
    QWidget& window_;
    const WindowServices& services_;
    const InputForm& form_;
    MessageArea& message_;
};

} // namespace varelto
