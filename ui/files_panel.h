#pragma once
// The Files panel: OPEN, SAVE, DELETE and CLOSE over the case file, as four sheets of a tab
// widget over the form. The file is opened each time the panel is shown (its names listed) and
// closed after the one action that follows: one store operation per click. Store errors are
// not caught here; they reach the dispatch point.
//
//   Files -> showList(): open, list the names -> OPEN "Steers": the cases named so applied
//                                                in file order, the file closed, panel hidden

#include "cases/case_file.h"
#include "interchange/case_record.h"
#include "ui/case_names.h"
#include "ui/control_placer.h"

#include <string>

class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;

namespace varelto {

class InputForm;
class MessageArea;

class FilesPanel {
  public:
    // A wait for another program using the case file is told in the message area, the window
    // repainting meanwhile.
    FilesPanel(ControlPlacer& placer, InputForm& form, MessageArea& message, std::string casePath);
    FilesPanel(const FilesPanel&) = delete;
    FilesPanel& operator=(const FilesPanel&) = delete;

    // The Files button: shows the panel with the names the file holds (also those read before a
    // read failed part-way).
    void showList();
    // OPEN for a name from outside the panel (the what-if pane): the file opened as showing the
    // panel opens it, the focus left where the user chose the case.
    void openCaseNamed(const std::string& name);
    void hide();
    // Esc: hidden, the focus back on the Files button.
    void close() { hideAfterAction(); }

    QTabWidget* panel() const { return panel_; }

  private:
    QListView* caseList(ControlPlacer& placer, Control control, CaseNameModel* model,
                        void (FilesPanel::*handler)());
    std::string selectedName(QListView* list) const;
    // Hidden after an action, the focus back on the Files button.
    void hideAfterAction();
    void loadCasesNamed(const std::string& name); // the store open; closes it
    void onOpenListChosen();
    void onSaveClicked();
    void onPleaseNameClicked();
    void onDeleteListChosen();
    static CaseFileWait caseFileWait(MessageArea& message, const std::string& casePath);

    InputForm& form_;
    Dispatcher& dispatcher_;
    QWidget* filesButton_;
    CaseFile caseFile_;
    CaseNames caseNames_;
    QTabWidget* panel_ = nullptr;
    CaseNameModel* openNames_ = nullptr;
    CaseNameModel* deleteNames_ = nullptr;
    QListView* openList_ = nullptr;
    QListView* deleteList_ = nullptr;
    QLineEdit* saveNameEdit_ = nullptr;
    QPushButton* pleaseNameButton_ = nullptr;
};

} // namespace varelto
