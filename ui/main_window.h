#pragma once
// The one window: the form (the seventeen inputs and fifteen results), the side buttons, the
// message area, the Files panel, the title panel and the exit box, each built from the layout
// table (ui/layout.h, design units) by its own part, and the what-if pane beside them. Events
// come in through dispatch(), the one place where an exception from a handler is caught and
// shown in the error box; program changes call the parts' handlers directly.
//
// The window sets the program's selection colours (white on a dark blue) when it is built.
// The window is scaled to the screen once, in scaleToScreen. What it needs from outside (the
// case file, the clock, the error box, the printer) comes in a WindowServices value.

#include "model/format.h"
#include "ui/control_placer.h"
#include "ui/controls.h"
#include "ui/services.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QFrame;
class QPushButton;
class QScrollBar;

namespace varelto {

class FilesPanel;
class InputForm;
class MessageArea;
class ReportPrinter;
class WhatIfPane;

class MainWindow : public QWidget, public Dispatcher {
  public:
    // services: the case file, the clock, the error box, the printer (the program hands in
    // the desktop's: app/desktop_services.h).
    MainWindow(const LocaleFormat& fmt, WindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    void dispatch(const std::function<void()>& handler) override;

    // Start-up scaling to the primary screen (before the window is shown).
    void scaleToScreen();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Esc that no control took closes what lies on top: the exit box, the Files panel, the
    // message area, in that order; the focus goes back where it was before it opened.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class WindowProbe; // tests and benchmarks: ui/window_probe.h

    // A window smaller than its form scrolls it: the placed controls move by the scroll bars'
    // values, and a control that takes the focus is scrolled into view.
    void buildScrollBars();
    void fitScrollBars();
    void scrollTo(QPoint offset);
    void scrollIntoView(QWidget* control);
    QRect formExtent() const; // the placed controls as if not scrolled

    // The same for a screen of the given area.
    void fitTo(const QRect& area);
    void scaleBy(int num, int den);

    // Today's ranges ticked or cleared: remembered, and the form and the pane take them.
    void onTodayRangesToggled(bool on);
    // The setting that remembers it: "default" or "today".
    static constexpr const char* kRangesKey = "form/ranges";

    // Title panel and exit box.
    void onTitleOkClicked();
    // The exit box asks with the focus on No, and nothing under it takes keys or clicks
    // while it shows; No, Esc or Return on No give the focus back where it was.
    void onExitClicked();
    void confirmExit();
    void cancelExit();
    void closeTopmost();

    void buildWindow();
    void buildTitlePanel();
    void setStackingAndFocus();
    void enableCovered(bool on);
    void reportError(const QString& message);

    LocaleFormat fmt_;
    WindowServices services_;
    ControlPlacer placer_;
    std::unique_ptr<InputForm> form_;
    std::unique_ptr<MessageArea> message_;
    std::unique_ptr<FilesPanel> files_;
    std::unique_ptr<ReportPrinter> printer_;

    std::array<QPushButton*, 5> sideButtons_{}; // Files, Print, Help, Exit, About
    QFrame* titlePanel_ = nullptr;
    QGroupBox* exitBox_ = nullptr;
    WhatIfPane* whatIf_ = nullptr;
    QScrollBar* sideways_ = nullptr;
    QScrollBar* upDown_ = nullptr;
    QPointer<QWidget> exitOrigin_; // where the focus was when the exit box opened
    QPoint scrolled_;              // how far the form is scrolled
    bool fitted_ = false;          // scaled to a screen, the pane told where the form ends
};

} // namespace varelto
