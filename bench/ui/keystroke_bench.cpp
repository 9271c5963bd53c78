// One keystroke in the ADG box, from the key event until every result label shows the new
// values: the box handler, the spinner handler inside it and two recalculations.
// The second benchmark does the same with the what-if pane shown beside the form, on each of
// its tabs (0 Sensitivity, 1 Break-even, 2 Targets, 3 Cases, 4 Closeout, 5 Risk): the shown tab
// recomputes from the new positions inside the keystroke; Risk only hands the positions to a
// worker thread. The third has the Closeout tab shown with a saved case chosen as its budget:
// its 512 budgets, table and bars inside each keystroke.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_ui

#include "app/desktop_services.h"
#include "cases/case_store.h"
#include "interchange/case_record.h"
#include "model/format.h"
#include "ui/main_window.h"
#include "ui/whatif_pane.h"
#include "ui/window_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// -1: no pane; else the pane beside the form (a 1920-pixel window) on that tab.
// closeoutBudget: a case saved first and chosen as the Closeout tab's budget.
void typeKeys(benchmark::State& state, int paneTab, bool closeoutBudget = false) {
    QTemporaryDir dir;
    varelto::WindowServices services = varelto::desktopServices(nullptr);
    services.caseFile = dir.filePath("varelto.dat").toStdString();
    if (closeoutBudget) {
        varelto::CaseStore store(services.caseFile);
        store.openCaseFile();
        store.appendCase(varelto::makeCaseRecord("Budget", varelto::defaultCase().inputs));
        store.closeCaseFile();
    }
    services.showError = [](QWidget&, const QString&) {};
    varelto::MainWindow form(varelto::usEnglish(), services);
    form.show();
    QApplication::setActiveWindow(&form);
    if (paneTab >= 0) {
        form.resize(1920, 1000);
        varelto::WindowProbe(form).whatIfPane()->setFormWidth(1342);
        varelto::WindowProbe(form).whatIfPane()->tabs()->setCurrentIndex(paneTab);
    }
    QTest::mouseClick(
        form.findChild<QPushButton*>(varelto::nameOf(varelto::Control::titleOkButton)),
        Qt::LeftButton);
    if (paneTab >= 0 && !varelto::WindowProbe(form).whatIfPane()->isVisible()) {
        state.SkipWithError("the what-if pane is not shown");
        return;
    }
    if (closeoutBudget) {
        auto* budget =
            varelto::WindowProbe(form).whatIfPane()->findChild<QComboBox*>("CloseoutBudget");
        if (!budget || budget->count() != 1) {
            state.SkipWithError("no saved case to choose as the budget");
            return;
        }
        budget->setCurrentIndex(0);
    }
    varelto::EditBox* box = varelto::WindowProbe(form).edit(varelto::InputId::dailyGain);
    box->setFocus();
    // Each key replaces the whole text with 4 or 5 alternately, so every key moves the
    // position and rewrites every label.
    const int before = varelto::WindowProbe(form).recalcCount();
    bool four = true;
    for (auto _ : state) {
        state.PauseTiming();
        box->selectAll();
        state.ResumeTiming();
        QTest::keyClick(box, four ? Qt::Key_4 : Qt::Key_5);
        four = !four;
    }
    state.counters["recalcs_per_key"] = benchmark::Counter(
        varelto::WindowProbe(form).recalcCount() - before, benchmark::Counter::kAvgIterations);
    if (box->text() != "4" && box->text() != "5")
        state.SkipWithError("the keystrokes did not reach the box");
}

void KeystrokeInAdgBox(benchmark::State& state) {
    typeKeys(state, -1);
}
BENCHMARK(KeystrokeInAdgBox)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void KeystrokeWithWhatIfPane(benchmark::State& state) {
    typeKeys(state, static_cast<int>(state.range(0)));
}
BENCHMARK(KeystrokeWithWhatIfPane)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void KeystrokeWithCloseoutBudget(benchmark::State& state) {
    typeKeys(state, varelto::WhatIfPane::closeoutTab, true);
}
BENCHMARK(KeystrokeWithCloseoutBudget)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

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
