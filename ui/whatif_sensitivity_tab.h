#pragma once
// The what-if pane's Sensitivity tab: the net return per head over a grid of two inputs
// around the case on screen, each around its position in steps of a multiple of its arrow
// step; the case's own cell and, in each column, the cell nearest to break-even framed.
//
//   refresh(positions) -> sensitivityTable -> the grid's texts, shades and frames; the note

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QTableWidget;

namespace varelto {

class SensitivityTab : public QWidget {
  public:
    SensitivityTab(const LocaleFormat& fmt, Dispatcher& dispatcher, QWidget* parent = nullptr);

    // Run at a dispatch point when another input or step is chosen.
    std::function<void()> changed;
    // Fills the grid around the case.
    void refresh(const BudgetInputs& inputs);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillSteps(QComboBox* steps, int input);
    void fitGrid();

    LocaleFormat fmt_;
    Dispatcher& dispatcher_;
    std::array<QComboBox*, 2> axisInput_{};
    std::array<QComboBox*, 2> axisStep_{};
    QTableWidget* grid_ = nullptr;
    QLabel* gridNote_ = nullptr;
};

} // namespace varelto
