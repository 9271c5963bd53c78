// The PDF plugin: Qt's page drawing behind a plain C entry point, loaded by varelto-cli with
// dlopen only when --pdf is asked for.

#include "cli/pdf_plugin.h"
#include "report/report_page.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Qt's own warnings (no runtime directory, a painter that could not start) would only repeat
// the one error the command reports.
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

void setError(char* error, std::size_t size, const char* text) {
    if (size > 0) std::snprintf(error, size, "%s", text);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
varelto_write_report_pdf(const char* path, const char* const* lines, std::size_t count, char* error,
                         std::size_t errorSize) {
    try {
        const QuietQt quiet;
        // Fonts need a QGuiApplication; a terminal session has no display, so offscreen unless
        // the user chose a platform.
        std::unique_ptr<QGuiApplication> app;
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "varelto-cli";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
        const std::vector<std::string> text(lines, lines + count);
        if (varelto::writeReportPdf(path, text)) return 0;
        setError(error, errorSize, "the page could not be drawn");
    } catch (const std::exception& e) {
        setError(error, errorSize, e.what());
    } catch (...) {
        setError(error, errorSize, "the page could not be drawn");
    }
    return 1;
}
