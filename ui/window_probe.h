#pragma once
// For tests and benchmarks only: the window's inner steps, reached without a click (the
// handlers, the recalculation and its count, the controls of an input or a result, the
// composed report, the scaling to a given screen).
//
//   WindowProbe(form).applyPosition(InputId::endWeight, 690);

#include "ui/main_window.h"

namespace varelto {

class WindowProbe {
  public:
    explicit WindowProbe(MainWindow& window) : w_(window) {}

    int recalcCount() const { return w_.recalcCount_; }
    void calcUpdate() { w_.calcUpdate(); }
    void applyPosition(InputId id, int position) { w_.applyPosition(id, position); }
    void fitTo(const QRect& area) { w_.fitTo(area); }

    void onTitleOkClicked() { w_.onTitleOkClicked(); }
    void onFilesClicked() { w_.onFilesClicked(); }
    void onHelpLabelClicked(const QString& text) { w_.onHelpLabelClicked(text); }
    void onHelpClicked() { w_.onHelpClicked(); }
    void onAboutClicked() { w_.onAboutClicked(); }
    std::vector<std::string> reportLines() const { return w_.reportLines(); }

    Spinner* spinner(InputId id) const { return w_.spinner(id); }
    EditBox* edit(InputId id) const { return w_.edit(id); }
    Label* valueLabel(OutputId id) const { return w_.valueLabel(id); }
    WhatIfPane* whatIfPane() const { return w_.whatIfPane(); }

  private:
    MainWindow& w_;
};

} // namespace varelto
