#include "report/report_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QPrinter>
#include <QString>

namespace varelto {

bool printReportPage(QPrinter& printer, const std::vector<std::string>& lines) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The printer canvas's own default font; fontconfig picks the face that stands in for it.
    QFont font(QStringLiteral("MS Sans Serif"));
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
    return painter.end();
}

bool writeReportPdf(const std::string& path, const std::vector<std::string>& lines) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    printer.setOutputFileName(QString::fromStdString(path));
    return printReportPage(printer, lines);
}

} // namespace varelto
