// One keystroke in the ADG box, from the key event until every result label shows the new
// values: the box handler, the spinner handler inside it and two recalculations.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_ui

#include "model/format.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void KeystrokeInAdgBox(benchmark::State& state) {
    varelto::MainWindow form(varelto::usEnglish());
    form.errorReporter = [](const QString&) {};
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::mouseClick(form.findChild<QPushButton*>("Button5"), Qt::LeftButton);
    varelto::EditBox* box = form.edit(varelto::InputId::ADG);
    box->setFocus();
    // Each key replaces the whole text with 4 or 5 alternately, so every key moves the
    // position and rewrites every label.
    const int before = form.recalcCount();
    bool four = true;
    for (auto _ : state) {
        state.PauseTiming();
        box->selectAll();
        state.ResumeTiming();
        QTest::keyClick(box, four ? Qt::Key_4 : Qt::Key_5);
        four = !four;
    }
    state.counters["recalcs_per_key"] =
        benchmark::Counter(form.recalcCount() - before, benchmark::Counter::kAvgIterations);
    if (box->text() != "4" && box->text() != "5")
        state.SkipWithError("the keystrokes did not reach the box");
}
BENCHMARK(KeystrokeInAdgBox)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle("Windows");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
