#pragma once
// The what-if pane's Closeout tab: the saved case chosen as the budget beside the form's
// figures (the actual): the two side by side in a table, and the nine drivers of the
// difference in net return per head as bars sorted from the largest gain to the largest loss,
// each bar a control of its own that a screen reader names by its line in a feeder's words.
// Follows the form at every change; the list of saved cases follows the case file.
//
//   caseChanged(positions) -> refresh -> closeoutView(chosen case, positions) -> table, bars

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace varelto {

class CloseoutTab : public QWidget, public WhatIfTab {
  public:
    // casePath is the case file whose cases the budget is chosen from; changed runs, through
    // the dispatcher, when the choice changes.
    CloseoutTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::string casePath,
                std::function<void()> changed, QWidget* parent = nullptr);

    void refresh(const BudgetInputs* inputs) override;
    // The lines of the printed page for the figures shown, empty when nothing is shown.
    std::vector<std::string> printedLines() const { return printed_; }
    // Print: run through the dispatcher with the page's lines.
    std::function<void(const std::vector<std::string>& lines)> print;

  private:
    void reloadCases();

    LocaleFormat fmt_;
    std::string casePath_;
    std::optional<std::filesystem::file_time_type> casesRead_; // the file as last read
    std::vector<NamedCase> cases_;
    QComboBox* budget_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* same_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* chartCaption_ = nullptr;
    QWidget* chart_ = nullptr;
    QGridLayout* bars_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* printButton_ = nullptr;
    std::vector<std::string> printed_;
};

} // namespace varelto
