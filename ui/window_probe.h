#pragma once
// For tests and benchmarks only: the window's inner steps, reached without a click (the
// handlers, the recalculation and its count, the controls of an input or a result, the
// composed report, the scaling to a given screen).
//
//   WindowProbe(form).applyPosition(InputId::endWeight, 690);

#include "ui/files_panel.h"
#include "ui/input_form.h"
#include "ui/main_window.h"
#include "ui/message_area.h"

namespace varelto {

class WindowProbe {
  public:
    explicit WindowProbe(MainWindow& window) : w_(window) {}

    int recalcCount() const { return w_.form_->recalcCount(); }
    void calcUpdate() { w_.form_->calcUpdate(); }
    void applyPosition(InputId id, int position) { w_.form_->applyPosition(id, position); }
    void fitTo(const QRect& area) { w_.fitTo(area); }

    void onTitleOkClicked() { w_.onTitleOkClicked(); }
    void onFilesClicked() { w_.files_->showList(); }
    void onHelpLabelClicked(const QString& text) { w_.message_->show({text}); }
    void onHelpClicked() { w_.message_->showGeneralHelp(); }
    void onAboutClicked() { w_.message_->showAbout(); }
    std::vector<std::string> reportLines() const { return w_.form_->reportLines(); }

    Spinner* spinner(InputId id) const { return w_.form_->spinner(id); }
    EditBox* edit(InputId id) const { return w_.form_->edit(id); }
    Label* valueLabel(OutputId id) const { return w_.form_->valueLabel(id); }
    WhatIfPane* whatIfPane() const { return w_.whatIf_; }

  private:
    MainWindow& w_;
};

} // namespace varelto
