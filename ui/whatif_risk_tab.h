#pragma once
// The what-if pane's Risk tab: the chance of a loss when the selling price is not known until
// the sale, unprotected and with a futures hedge, a put or LRP insurance, for the case on
// screen. The figures come from the analysis library, computed on a worker thread so that a
// keystroke in the form never waits for them; a result for positions or inputs that have
// changed since it was started is dropped. Nothing is computed while the tab is hidden. The
// tab scrolls as a whole where the pane is short; its table never scrolls on its own.
//
//   setCase(positions) -> (shown) worker: riskModel, summaries, curves -> table, chart

#include "analysis/risk.h"
#include "model/format.h"
#include "model/inputs.h"
#include "screen/whatif_risk.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QSettings;
class QTableWidget;

namespace varelto {

class RiskChart;

class RiskTab : public QWidget, public WhatIfTab {
  public:
    // settings may be null: defaults then, and nothing remembered.
    RiskTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
            QWidget* parent = nullptr);
    ~RiskTab() override;

    // The case on screen, after each recalculation.
    void setCase(const BudgetInputs& inputs);
    // The tab computes at its own pace, on a worker, when shown.
    void caseChanged(const BudgetInputs& inputs) override { setCase(inputs); }
    bool followsCase() const override { return false; }
    void refresh(const BudgetInputs*) override {}
    // A computation has been started whose result is not shown yet.
    bool busy() const { return running_ > 0; }

    // The Targets tab's head count as typed: the hedge and the put come in whole contracts for
    // that pen. headChanged() when it changes.
    std::function<QString()> headText;
    void headChanged() {
        dispatcher_.dispatch([this] { fieldsChanged(); });
    }
    // Shows a caption's help text.
    std::function<void(const QString& text)> showHelp;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Outcome;
    void fieldsChanged();
    void recompute();
    void display(const Outcome& outcome);
    std::optional<RiskRequest> readFields(QStringList& problems) const;
    void fitTable();
    void layOutTable(int room); // in the table's present font, for a tab so wide
    QString money(double value) const;
    // The box of a field; each remembered between runs.
    QLineEdit* box(RiskField field) const { return fields_[static_cast<std::size_t>(field)]; }

    LocaleFormat fmt_;
    QSettings* settings_;
    Dispatcher& dispatcher_;
    std::optional<BudgetInputs> inputs_;
    bool stale_ = true;
    unsigned generation_ = 0; // of the latest computation started
    // The same, for the workers: one that has not started when it is overtaken does nothing.
    std::shared_ptr<std::atomic<unsigned>> latest_ = std::make_shared<std::atomic<unsigned>>(0);
    int running_ = 0;

    std::array<QLineEdit*, kRiskFieldCount> fields_{};
    QLabel* problem_ = nullptr;
    QLabel* notes_ = nullptr;
    QLabel* putFair_ = nullptr;
    QLabel* lrpFair_ = nullptr;
    QTableWidget* table_ = nullptr;
    RiskRowTitles rowTitles_;
    QPersistentModelIndex lastCell_; // the current cell when the table last lost the focus
    QWidget* content_ = nullptr;
    RiskChart* chart_ = nullptr;
};

} // namespace varelto
