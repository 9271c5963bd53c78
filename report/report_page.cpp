#include "report/report_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPoint>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace varelto {

namespace {

// The job options that the CUPS print engine sends with the job, as key, value, key, value.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The report is one page: a range or set of pages can only print a blank page or none.
void printEveryPage(QPrinter& printer) {
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges({});
    QPrintEngine* engine = printer.printEngine();
    const QStringList options = engine->property(kCupsOptions).toStringList();
    QStringList kept;
    for (qsizetype k = 0; k + 1 < options.size(); k += 2) {
        if (options[k] == u"page-ranges" || options[k] == u"page-set") continue;
        kept << options[k] << options[k + 1];
    }
    if (kept.size() != options.size()) engine->setProperty(kCupsOptions, kept);
}

QString printerLabel(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return printer.outputFileName();
    return printer.printerName();
}

} // namespace

QString installedFamily(std::string_view designFamily) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 3> kStandIns{{
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"MS Sans Serif", "Liberation Sans"},
    }};
    for (const auto& [design, installed] : kStandIns)
        if (design == designFamily) return QString::fromLatin1(installed);
    return QString::fromUtf8(designFamily.data(), static_cast<qsizetype>(designFamily.size()));
}

std::string printReportPage(QPrinter& printer, const std::vector<std::string>& lines) {
    const QString where = printerLabel(printer);
    if (printer.outputFormat() == QPrinter::NativeFormat &&
        QPrinterInfo::printerInfo(printer.printerName()).isNull())
        return QStringLiteral("The printer \"%1\" is not available").arg(where).toStdString();
    printEveryPage(printer);
    // Coordinates start at the printable area: the margins are the printer's least.
    printer.setFullPage(false);
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());

    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The printer \"%1\" could not start the print job")
            .arg(where)
            .toStdString();
    // The printer canvas's own default font, in the family that stands in for it.
    QFont font(installedFamily("MS Sans Serif"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Metrics on the printer itself, so heights are in its dots.
    const QFontMetrics metrics = painter.fontMetrics();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromStdString(lines[i]);
        // A line's text height is the font's (ascent + descent), whatever characters it holds.
        const int top = 200 + static_cast<int>(i) * metrics.height();
        painter.drawText(QPoint(200, top + metrics.ascent()), text);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted)
        return QStringLiteral("The printer \"%1\" could not finish the print job")
            .arg(where)
            .toStdString();
    return {};
}

bool writeReportPdf(const std::string& path, const std::vector<std::string>& lines) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    printer.setOutputFileName(QString::fromStdString(path));
    return printReportPage(printer, lines).empty();
}

} // namespace varelto
