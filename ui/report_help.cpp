// Print (the data-and-results report) and the help and About texts in the message area.

#include "report/report.h"
#include "report/report_page.h"
#include "ui/errors.h"
#include "ui/help_texts.h"
#include "ui/main_window.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace varelto {

namespace {

// Empties the report buffer however the print ends.
class ClearOnExit {
  public:
    explicit ClearOnExit(Memo* memo) : memo_(memo) {}
    ~ClearOnExit() { memo_->clearLines(); }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

  private:
    Memo* memo_;
};

} // namespace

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
    QStringList lines;
    for (const std::string& line : reportLines())
        lines << QString::fromStdString(line);
    reportMemo_->setLines(lines);
    const ClearOnExit discard(reportMemo_);

    // Checked first: without a default printer a QPrinter quietly becomes a PDF writer.
    const bool hasPrinter = defaultPrinterAvailable ? defaultPrinterAvailable()
                                                    : !QPrinterInfo::defaultPrinter().isNull();
    if (!hasPrinter) throw EPrinter("There is no default printer currently selected");

    QPrinter printer(QPrinter::HighResolution);
    const auto runDialog = printDialogRunner ? printDialogRunner : [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    };
    if (!runDialog(printer)) return;
    std::vector<std::string> page;
    for (const QString& line : reportMemo_->lines())
        page.push_back(line.toStdString());
    printReportPage(printer, page);
}

void MainWindow::bindHelpLabels() {
    for (const HelpLabel& help : helpLabels()) {
        auto* caption = findChild<Label*>(qs(help.labelName));
        if (!caption) continue;
        caption->setCursor(Qt::WhatsThisCursor);
        const QString text = qs(help.text);
        caption->onClick = [this, text] { onHelpLabelClicked(text); };
    }
}

void MainWindow::onHelpLabelClicked(const QString& text) {
    messageOk_->show();
    messageMemo_->show();
    messageMemo_->clearLines();
    messageMemo_->addLine(text);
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
}

} // namespace varelto
