#pragma once
// The one window. Positions live in the seventeen spinners (the current case); every change of
// a position ends in calcUpdate, which reads the spinners and writes the fifteen result labels.
// Events come in through dispatch(), the one place where an exception from a handler is caught
// and shown in the error box:
//
//   arrow click -> spinner handler -> box text assigned -> box handler (dispatch point)
//                                  -> calcUpdate
//
// The window is built in code from layout tables in design units (pixels at 167 per inch) and
// scaled to the screen once, in scaleToScreen.

#include "cases/case_store.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QFrame;
class QListWidget;
class QPrinter;
class QPushButton;
class QTabWidget;

namespace varelto {

// A font of the layout: family and character height in design pixels.
struct Font {
    const char* family = nullptr; // nullptr: the container's font
    int pixels = 0;
    bool bold = false;
    bool italic = false;
};

class MainWindow : public QWidget, public Dispatcher {
  public:
    explicit MainWindow(const LocaleFormat& fmt, QWidget* parent = nullptr);
    ~MainWindow() override;

    void dispatch(const std::function<void()>& handler) override;

    // Replaceable for tests: the error box (gets the text with its full stop), the probe for a
    // default printer and the print dialog (true when the user confirms).
    std::function<void(const QString&)> errorReporter;
    std::function<bool()> defaultPrinterAvailable;
    std::function<bool(QPrinter&)> printDialogRunner;

    int recalcCount() const { return recalcCount_; }

    // Start-up scaling to the primary screen (before the window is shown).
    void scaleToScreen();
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

  private:
    void buildWindow();
    void buildInputRows();
    void buildResults();
    void buildTitlePanel();
    void buildFilesPanel();
    void setStackingAndFocus();
    void bindHelpLabels();
    void placeWidget(QWidget* widget, const char* name, int left, int top, int width, int height,
                     const Font& font);
    template <class W>
    W* place(W* widget, const char* name, int left, int top, int width, int height,
             const Font& font = {}) {
        placeWidget(widget, name, left, top, width, height, font);
        return widget;
    }
    Label* label(QWidget* parent, const char* name, int left, int top, const QString& text,
                 const Font& font = {});
    QPushButton* button(QWidget* parent, const char* name, int left, int top, int width, int height,
                        const QString& text, const Font& font = {});

    void spinnerChange(int input);
    void editChange(int input);
    void showMessage(const QStringList& lines);
    void hideMessage();
    void reportError(const QString& message);
    void listSelected(QListWidget* list, void (MainWindow::*handler)());
    std::string selectedText(QListWidget* list) const;

    LocaleFormat fmt_;
    CaseStore store_{"varelto.dat"};
    int recalcCount_ = 0;

    std::array<Spinner*, kInputCount> spinners_{};
    std::array<EditBox*, kInputCount> edits_{};
    std::array<Label*, kOutputCount> values_{};
    std::vector<QWidget*> placed_;

    Label* caseLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    QGroupBox* resultsBox_ = nullptr;
    Memo* messageMemo_ = nullptr;
    QPushButton* messageOk_ = nullptr;
    std::array<QPushButton*, 5> sideButtons_{}; // Button1, Button2, HelpButton3, Button4, Button9
    QFrame* titlePanel_ = nullptr;
    Memo* reportMemo_ = nullptr;
    QGroupBox* exitBox_ = nullptr;
    QTabWidget* filesPanel_ = nullptr;
    QListWidget* openList_ = nullptr;
    QListWidget* deleteList_ = nullptr;
    QLineEdit* saveNameEdit_ = nullptr;
    QPushButton* pleaseNameButton_ = nullptr;
};

} // namespace varelto
