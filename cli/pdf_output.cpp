#include "cli/pdf_output.h"

#include "report/report_page.h"

#include <QGuiApplication>

#include <memory>

namespace varelto::cli {

namespace {

// Qt's own warnings (no runtime directory, a painter that could not start) would only repeat
// the one error this command reports.
class QuietQt {
  public:
    QuietQt()
        : previous_(
              qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {
    }
    ~QuietQt() { qInstallMessageHandler(previous_); }
    QuietQt(const QuietQt&) = delete;
    QuietQt& operator=(const QuietQt&) = delete;

  private:
    QtMessageHandler previous_;
};

} // namespace

bool writeReportPdfFile(const std::string& path, const std::vector<std::string>& lines,
                        std::string& error) {
    const QuietQt quiet;
    // Fonts need a QGuiApplication; a terminal session has no display, so offscreen unless
    // the user chose a platform.
    std::unique_ptr<QGuiApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "varelto-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (writeReportPdf(path, lines)) return true;
    error = "Cannot write '" + path + "'";
    return false;
}

} // namespace varelto::cli
