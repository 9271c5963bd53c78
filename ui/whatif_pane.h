#pragma once
// The what-if pane: five tabs of questions about the case on screen, answered by the analysis
// library from the seventeen positions (never from the window's texts).
//
//   calcUpdate -> setCase(positions) -> the shown tab recomputes (the others when next shown)
//
// Sensitivity: the net return over two inputs; Break-even: the net return across one input's
// range; Targets: the limit prices for a target and the pen totals; Cases: every saved case
// side by side, exported to CSV and imported from it; Closeout: the form's figures as the pen
// really went beside the saved case that was its budget; Risk: the chance of a loss. Each tab is a
// class of its own (ui/whatif_*_tab.h); the pane holds them, keeps track of which need
// recomputing, and finds its place. The pane sits right of the scaled form when
// the window leaves at least kDockMinWidth pixels there, and is a window of its own otherwise. F9
// shows and hides it; it stays hidden while the title panel covers the form.

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSettings;
class QTabWidget;

namespace varelto {

class WhatIfTab;

inline constexpr int kDockMinWidth = 320;
// The smallest the tab titles' font gets, in percent of the pane's, before titles shorten.
inline constexpr int kSmallestTitlePercent = 75;

class WhatIfPane : public QWidget {
  public:
    enum Tab { sensitivityTab, breakEvenTab, targetsTab, casesTab, closeoutTab, riskTab };

    // Where Export writes and the file Import reads: the chosen path, empty to cancel.
    using FileChooser = std::function<QString(QWidget& parent)>;

    // settings may be null: defaults then, and nothing remembered. casePath is the case file
    // the Cases tab lists and watches.
    WhatIfPane(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
               std::string casePath, FileChooser chooseExportFile, FileChooser chooseImportFile,
               QWidget* parent = nullptr);
    ~WhatIfPane() override;

    // Called by the window: double-click on a case (opens it as the Files panel's OPEN does)
    // and the pane's Help button (shows the text in the message area).
    std::function<void(const std::string& name)> openCase;
    std::function<void(const QString& text)> showHelp;
    // The Closeout tab's Print: the lines of its page, printed as the report is.
    std::function<void(const std::vector<std::string>& lines)> printLines;

    // Follows the host window: places the pane beside the form or as its own window when the
    // window is resized, hides it while titlePanel is shown, and takes F9. As a window of its
    // own it opens wholly on the screen beside, above or below keepClear (the net return, the
    // break-even prices and the side buttons), narrowed or lowered to leave them in view where
    // its least size allows, else covering as little of them as it can.
    void attach(QWidget* window, QWidget* titlePanel, std::vector<QWidget*> keepClear);
    // The scaled form's width, from the left of the window's client area.
    void setFormWidth(int width);
    bool isDocked() const { return docked_; }
    bool wanted() const { return wanted_; }
    // F9: shows the pane with the focus on its current tab, or hides it; the focus it took
    // from the form goes back there (Esc inside the pane gives it back too, and closes the
    // pane where it is a window of its own). As a window of its own it never covers the form's
    // control with the focus: it opens clear of it and moves off one that takes the focus.
    void toggle();

    // The case on screen, after each recalculation.
    void setCase(const BudgetInputs& inputs);
    // The ranges the form takes: every tab that searches a range recomputes under them.
    void setRanges(RangeSet ranges);

    QTabWidget* tabs() const { return tabs_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void place();
    // focused: the screen area of the form's control with the focus (and its caption), which
    // the pane leaves in view before anything else.
    void placeOwnWindow(const QRect& focused = {});
    QRect focusedArea(const QWidget* control) const;
    void updateVisibility();
    void takeFocus();
    void giveFocusBack();
    bool hasFocusInside() const;
    void stepTab(int by);
    void fitTabTitles();
    // A tab's figures no longer hold: recomputed now when it is shown, else when next shown.
    void invalidate(Tab tab);
    void refreshShownTab();

    Dispatcher& dispatcher_;

    QWidget* window_ = nullptr;
    QWidget* titlePanel_ = nullptr;
    std::vector<QWidget*> keepClear_;
    int formWidth_ = 0;
    bool docked_ = false;
    bool placedOnce_ = false;
    bool ownPlaceDue_ = false; // as a window of its own, not yet placed
    bool wanted_ = true;
    QPointer<QWidget> focusOrigin_; // the form's control the focus came from

    // Adds a tab under its title; the pane owns it through the tab widget.
    template <class Page> Page* addPage(Page* tab, const char* title);

    std::optional<BudgetInputs> inputs_;

    QTabWidget* tabs_ = nullptr;
    std::vector<WhatIfTab*> pages_; // in the order of Tab
    std::vector<bool> stale_;
};

} // namespace varelto
