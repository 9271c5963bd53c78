/*
 * Builds one struct of values and callbacks and hands it back by value; nothing opens until the
 * window calls a callback. The dialogs run modally on the widget passed in, so each call returns
 * only once the user has answered. The settings pointer is passed on as it is: the caller keeps
 * ownership and must keep it alive while the struct is in use.
 */
#include "app/desktop_services.h"

#include "cases/case_store.h"
#include "ui/print_dialog.h"
#include "userlocale/user_locale.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace varelto {

WindowServices desktopServices(QSettings* settings) {
    WindowServices services;
    services.caseFile = std::string(kDefaultCaseFile);
    services.today = todayLocalDate;
    services.showError = [](QWidget& window, const QString& text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Varelto"), text, QMessageBox::Ok,
                        &window);
        box.exec();
    };
    services.hasDefaultPrinter = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    services.runPrintDialog = [](QWidget& window, QPrinter& printer) {
        // The dialog works on the caller's printer, so the accepted choices are in it when this
        // returns true.
        QPrintDialog dialog(&printer, &window);
        offerPrinterAndCopiesOnly(dialog);
        return dialog.exec() == QDialog::Accepted;
    };
    services.settings = settings;
    services.chooseExportFile = [](QWidget& parent) {
        // Cancelling gives a null string, so callers must test for empty before using the path.
        return QFileDialog::getSaveFileName(&parent, "Export the cases", "cases.csv",
                                            "CSV files (*.csv)");
    };
    services.chooseImportFile = [](QWidget& parent) {
        return QFileDialog::getOpenFileName(&parent, "Import cases", QString(),
                                            "CSV files (*.csv);;All files (*)");
    };
    return services;
}

} // namespace varelto
