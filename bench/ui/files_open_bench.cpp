// "Files" on a large case file: from the click until the panel shows both lists filled
// (the whole file read, the first rows laid out). Counter rss_growth_MB: resident memory
// the first showing added. Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_ui

#include "app/desktop_services.h"
#include "interchange/case_record.h"
#include "model/format.h"
#include "ui/main_window.h"
#include "ui/window_probe.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

double residentMegabytes() {
    // The second number in statm is the resident size in pages. With 4,096-byte pages, 25,000 of
    // them give 102.4, in units of 10^6 bytes.
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void FilesOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string casePath = dir.filePath("varelto.dat").toStdString();
    {
        // Closed at the end of this scope, so every record is on file before the window reads it.
        std::ofstream out(casePath, std::ios::binary);
        const varelto::BudgetInputs inputs = varelto::defaultCase().inputs;
        for (int k = 0; k < state.range(0); ++k) {
            const varelto::CaseRecord record =
                varelto::makeCaseRecord("Pen " + std::to_string(k) + " steers", inputs);
            out.write(reinterpret_cast<const char*>(record.bytes.data()), varelto::kRecordSize);
        }
    }
    {
        // The window lives in an inner scope, so it is destroyed before the temporary folder is
        // removed.
        varelto::WindowServices services = varelto::desktopServices(nullptr);
        services.caseFile = casePath;
        // A modal box would wait forever for a click in an unattended run; the error text ends the
        // benchmark instead.
        services.showError = [&state](QWidget&, const QString& text) {
            state.SkipWithError(text.toStdString().c_str());
        };
        varelto::MainWindow form(varelto::usEnglish(), services);
        form.show();
        // The title panel is dismissed and its events handled before the baseline is read, so
        // neither counts as growth.
        varelto::WindowProbe(form).onTitleOkClicked();
        QApplication::processEvents();
        const double before = residentMegabytes();
        // Negative means not measured yet; later showings reuse memory the first one took, so they
        // are left out.
        double growth = -1;
        for (auto _ : state) {
            varelto::WindowProbe(form).onFilesClicked();
            // Handles the events the click left pending, layout and painting included, within the
            // timed pass.
            QApplication::processEvents();
            if (growth < 0) growth = residentMegabytes() - before;
        }
        const auto* list =
            form.findChild<QListView*>(varelto::nameOf(varelto::Control::deleteList));
        // Guards against timing a list that was only partly filled.
        if (list->model()->rowCount() != state.range(0))
            state.SkipWithError("the list does not hold every name");
        state.counters["rss_growth_MB"] = growth;
    }
}
BENCHMARK(FilesOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
