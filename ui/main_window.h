#pragma once
// The one window. Positions live in the seventeen spinners (the current case); every change of
// a position ends in calcUpdate, which reads the spinners and writes the fifteen result labels.
// Events come in through dispatch(), the one place where an exception from a handler is caught
// and shown in the error box:
//
//   arrow click -> spinner handler -> box text assigned -> box handler (dispatch point)
//                                  -> calcUpdate
//
// The window is built in code from the layout table (ui/layout.h, design units) and scaled to
// the screen once, in scaleToScreen. What it needs from outside (the case file, the clock, the
// error box, the printer) comes in a WindowServices value.

#include "cases/case_file.h"
#include "cases/case_store.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "ui/case_names.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/services.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QFrame;
class QListView;
class QPushButton;
class QTabWidget;

namespace varelto {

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

  private:
    friend class WindowProbe; // tests and benchmarks: ui/window_probe.h

    // The same for a screen of the given area.
    void fitTo(const QRect& area);
    void scaleBy(int num, int den);

    void calcUpdate();
    void applyPosition(InputId id, int position);

    // Title panel, message area and exit box.
    void onTitleOkClicked();
    void onMessageOkClicked();
    void onExitClicked();
    void confirmExit();
    void cancelExit();

    // Files panel.
    void onFilesClicked();
    void onOpenListChosen();
    void onSaveClicked();
    void onPleaseNameClicked();
    void onDeleteListChosen();
    void onCloseFilesClicked();
    void loadCase(const CaseRecord& record);
    // OPEN of the Files panel for a name: every record of that name applied in file order.
    void openCaseNamed(const std::string& name);
    CaseRecord captureCase();

    // Print.
    void onPrintClicked();
    std::vector<std::string> reportLines() const;

    // Help and About.
    void onHelpLabelClicked(const QString& text);
    void onHelpClicked();
    void onAboutClicked();

    Spinner* spinner(InputId id) const { return spinners_[static_cast<int>(id)]; }
    EditBox* edit(InputId id) const { return edits_[static_cast<int>(id)]; }
    Label* valueLabel(OutputId id) const { return values_[static_cast<int>(id)]; }
    WhatIfPane* whatIfPane() const { return whatIf_; }

    void buildWindow();
    void buildInputRows();
    void buildResults();
    void buildTitlePanel();
    void buildFilesPanel();
    void setStackingAndFocus();
    void enableCovered(bool on);
    void bindHelpLabels();
    static QFont designFont(const Font& font);
    void placeWidget(QWidget* widget, const ControlRow& r);
    template <class W> W* place(W* widget, const ControlRow& r) {
        placeWidget(widget, r);
        return widget;
    }
    // A named control once built (the window itself for Control::form).
    QWidget* widget(Control control) const;
    // An auto-sized label with the row's caption, or text when the row has none.
    Label* label(const ControlRow& r, const QString& text = {});
    QPushButton* button(Control control, void (MainWindow::*handler)());

    void spinnerChange(int input);
    void editChange(int input);
    void showMessage(const QStringList& lines);
    void hideMessage();
    void fitMessage();
    void reportError(const QString& message);
    QListView* caseList(Control control, CaseNameModel* model, void (MainWindow::*handler)());
    std::string selectedName(QListView* list) const;
    void hideFilesPanel();
    void loadCasesNamed(const std::string& name); // the store open; closes it
    // A wait for another program is told in the message area, the window repainting meanwhile.
    CaseFileWait caseFileWait();

    LocaleFormat fmt_;
    WindowServices services_;
    CaseFile caseFile_; // opened when the Files panel shows, closed after its one action
    int recalcCount_ = 0;

    std::array<Spinner*, kInputCount> spinners_{};
    std::array<EditBox*, kInputCount> edits_{};
    std::array<Label*, kOutputCount> values_{};
    std::vector<QWidget*> placed_;
    std::array<QWidget*, kNamedControlCount> named_{};
    std::array<Label*, kInputCount> captions_{};
    std::array<Label*, kOutputCount> resultCaptions_{};

    Label* caseLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    QGroupBox* resultsBox_ = nullptr;
    Memo* messageMemo_ = nullptr;
    QPushButton* messageOk_ = nullptr;
    std::array<QPushButton*, 5> sideButtons_{}; // Files, Print, Help, Exit, About
    QFrame* titlePanel_ = nullptr;
    QGroupBox* exitBox_ = nullptr;
    QTabWidget* filesPanel_ = nullptr;
    CaseNames caseNames_;
    CaseNameModel* openNames_ = nullptr;
    CaseNameModel* deleteNames_ = nullptr;
    QListView* openList_ = nullptr;
    QListView* deleteList_ = nullptr;
    QLineEdit* saveNameEdit_ = nullptr;
    QPushButton* pleaseNameButton_ = nullptr;
    WhatIfPane* whatIf_ = nullptr;
};

} // namespace varelto
