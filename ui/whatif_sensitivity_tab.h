#pragma once
// The what-if pane's Sensitivity tab: the net return per head over a grid of two inputs
// around the case on screen, each around its position in steps of a multiple of its arrow
// step; the case's own cell and the cells either side of break-even framed.
//
//   refresh(positions) -> sensitivityTable -> the grid's texts, shades and frames; the note

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QTableWidget;

namespace varelto {

class SensitivityTab : public QWidget, public WhatIfTab {
  public:
    // changed runs at a dispatch point when another input or step is chosen.
    SensitivityTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::function<void()> changed,
                   QWidget* parent = nullptr);

    // Fills the grid around the case.
    void refresh(const BudgetInputs& inputs);
    void refresh(const BudgetInputs* inputs) override {
        if (inputs) refresh(*inputs);
    }
    void rangesChanged(RangeSet ranges) override { ranges_ = ranges; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillSteps(QComboBox* steps, int input);
    void fitGrid();

    // The width of each text in a font, the widest of its lines, measured once: shaping the
    // grid's texts anew at each keystroke cost more than working out the grid.
    struct TextWidths {
        QFontMetrics metrics;
        QHash<QString, int> widths;
        int widest(const QString& text);
    };
    TextWidths& widthsIn(const QFont& font);

    LocaleFormat fmt_;
    RangeSet ranges_ = RangeSet::standard;
    Dispatcher& dispatcher_;
    std::function<void()> changed_;
    std::array<QComboBox*, 2> axisInput_{};
    std::array<QComboBox*, 2> axisStep_{};
    QTableWidget* grid_ = nullptr;
    QLabel* gridNote_ = nullptr;
    std::map<QString, TextWidths> widths_; // by QFont::key
};

} // namespace varelto
