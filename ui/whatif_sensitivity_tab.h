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
    // changed runs at a dispatch point when another input or step is chosen.
    SensitivityTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::function<void()> changed,
                   QWidget* parent = nullptr);

    // Fills the grid around the case.
    void refresh(const BudgetInputs& inputs);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillSteps(QComboBox* steps, int input);
    void fitGrid();

    LocaleFormat fmt_;
    Dispatcher& dispatcher_;
    std::function<void()> changed_;
    std::array<QComboBox*, 2> axisInput_{};
    std::array<QComboBox*, 2> axisStep_{};
    QTableWidget* grid_ = nullptr;
    QLabel* gridNote_ = nullptr;
};

} // namespace varelto
