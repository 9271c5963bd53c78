#include "ui/print_dialog.h"

#include <QEvent>
#include <QPrintDialog>

#include <array>

namespace varelto {

namespace {

// The dialog shows its page choices again each time it is shown, after its options are
// applied; they are hidden once it has done so.
class HidePageChoices : public QObject {
  public:
    using QObject::QObject;
    static void hideIn(QObject* dialog) {
        static constexpr std::array kPageChoices{"gbPrintRange", "pageSetLabel", "pageSetCombo"};
        for (const char* name : kPageChoices)
            if (auto* w = dialog->findChild<QWidget*>(name)) w->hide();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) hideIn(watched);
        return false;
    }
};

} // namespace

void offerPrinterAndCopiesOnly(QPrintDialog& dialog) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.installEventFilter(new HidePageChoices(&dialog));
    HidePageChoices::hideIn(&dialog);
}

} // namespace varelto
