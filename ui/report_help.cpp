// Print (the data-and-results report) and the help and About texts in the message area.

#include "report/report.h"
#include "report/report_page.h"
#include "ui/errors.h"
#include "ui/help_texts.h"
#include "ui/main_window.h"

#include <QPrinter>
#include <QPushButton>

namespace varelto {

std::vector<std::string> MainWindow::reportLines() const {
    ReportTexts texts;
    texts.caseLabel = caseLabel_->text().toStdString();
    texts.dateLabel = dateLabel_->text().toStdString();
    for (int i = 0; i < kInputCount; ++i)
        texts.inputs[i] = edits_[i]->text().toStdString();
    for (int k = 0; k < kOutputCount; ++k)
        texts.results[k] = values_[k]->text().toStdString();
    return buildReport(texts);
}

void MainWindow::onPrintClicked() {
    messageMemo_->clearLines();
    messageMemo_->hide();
    // Composed before the printer is asked for: what the labels show at the click.
    const std::vector<std::string> lines = reportLines();
    if (!services_.hasDefaultPrinter())
        throw NoPrinterError("There is no default printer currently selected");
    QPrinter printer(QPrinter::HighResolution);
    if (!services_.runPrintDialog(*this, printer)) return;
    // Nothing counts as printed that was not: a job that cannot start or finish says why.
    const std::string failure = printReportPage(printer, lines);
    if (!failure.empty()) throw NoPrinterError(failure);
}

void MainWindow::bindHelpLabels() {
    const auto bind = [this](Label* caption, std::string_view help) {
        caption->setCursor(Qt::WhatsThisCursor);
        const QString text = qs(help);
        caption->onClick = [this, text] { onHelpLabelClicked(text); };
    };
    for (int i = 0; i < kInputCount; ++i)
        bind(captions_[i], inputHelpText(static_cast<InputId>(i)));
    for (int k = 0; k < kOutputCount; ++k)
        bind(resultCaptions_[k], resultHelpText(static_cast<OutputId>(k)));
}

void MainWindow::onHelpLabelClicked(const QString& text) {
    messageOk_->show();
    messageMemo_->show();
    messageMemo_->clearLines();
    messageMemo_->addLine(text);
    fitMessage();
}

void MainWindow::onHelpClicked() {
    onHelpLabelClicked(qs(generalHelpText()));
}

void MainWindow::onAboutClicked() {
    messageMemo_->show();
    messageOk_->show();
    messageMemo_->clearLines();
    for (std::string_view line : aboutLines())
        messageMemo_->addLine(qs(line));
    fitMessage();
}

} // namespace varelto
