// The Files panel: OPEN, SAVE, DELETE and CLOSE over the case file. The file is opened each
// time the panel is shown and closed after one action; store errors are not caught here.

#include "ui/case_names.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace varelto {

namespace {

const QString kCloseItem = QStringLiteral("CLICK TO CLOSE");

} // namespace

void MainWindow::buildFilesPanel() {
    filesPanel_ = place(new QTabWidget(this), row(Control::filesPanel));
    // Its strip right of the tabs is part of the panel: nothing beneath shows through.
    fillBackground(filesPanel_, btnFace());
    for (Control sheet :
         {Control::openSheet, Control::saveSheet, Control::deleteSheet, Control::closeSheet}) {
        const ControlRow& r = row(sheet);
        auto* page = new QWidget;
        page->setObjectName(r.name);
        fillBackground(page, btnFace());
        filesPanel_->addTab(page, r.caption);
        named_[static_cast<int>(sheet)] = page;
    }

    openNames_ = new CaseNameModel(caseNames_, kCloseItem, this);
    deleteNames_ = new CaseNameModel(caseNames_, QString(), this);
    openList_ = caseList(Control::openList, openNames_, &MainWindow::onOpenListChosen);
    saveNameEdit_ = place(new QLineEdit(widget(Control::saveSheet)), row(Control::saveNameEdit));
    auto* save = button(Control::saveButton, &MainWindow::onSaveClicked);
    pleaseNameButton_ = button(Control::pleaseNameButton, &MainWindow::onPleaseNameClicked);
    pleaseNameButton_->hide();
    deleteList_ = caseList(Control::deleteList, deleteNames_, &MainWindow::onDeleteListChosen);
    button(Control::filesCloseButton, &MainWindow::onCloseFilesClicked);
    setTabOrder(saveNameEdit_, save);
    setTabOrder(save, pleaseNameButton_);
    filesPanel_->hide();
}

QListView* MainWindow::caseList(Control control, CaseNameModel* model,
                                void (MainWindow::*handler)()) {
    const ControlRow& r = row(control);
    auto* list = place(new QListView(widget(r.parent)), r);
    // Every row is one line of the list's font: the view lays out a million rows at once.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    // Selecting an item, with the mouse or the keyboard, acts at once. Focus alone makes an
    // item current without selecting it; a rebuilt list selects nothing.
    QItemSelectionModel* selection = list->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this, list, selection, handler] {
                if (!selection->hasSelection()) return;
                dispatch([this, handler] { (this->*handler)(); });
                // Still shown after a failure: choosing the same item again must act again.
                if (list->isVisible()) {
                    const QSignalBlocker block(selection);
                    selection->clearSelection();
                }
            });
    return list;
}

std::string MainWindow::selectedName(QListView* list) const {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    return static_cast<const CaseNameModel*>(list->model())->name(rows.first().row());
}

void MainWindow::hideFilesPanel() {
    filesPanel_->hide();
    sideButtons_[0]->setFocus();
}

void MainWindow::onFilesClicked() {
    filesPanel_->show();
    caseNames_.clear();
    // The lists show what was read, also when a read fails part-way.
    struct Refresh {
        CaseNameModel* open;
        CaseNameModel* remove;
        ~Refresh() {
            open->refresh();
            remove->refresh();
        }
    } const refresh{openNames_, deleteNames_};
    caseFile_.open().forEachCase(
        [this](const CaseRecord& record) { caseNames_.add(record.nameBytes()); });
}

CaseFileWait MainWindow::caseFileWait() {
    CaseFileWait wait;
    wait.waiting = [this](bool first) {
        if (first)
            showMessage({QStringLiteral("Waiting for another program that is using the case file "
                                        "%1")
                             .arg(QString::fromStdString(services_.caseFile))});
        // Paints and timers only: no click reaches the window before this operation ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return wait;
}

void MainWindow::onOpenListChosen() {
    loadCasesNamed(selectedName(openList_));
    hideFilesPanel();
}

void MainWindow::openCaseNamed(const std::string& name) {
    caseFile_.open(); // as showing the Files panel opens it
    loadCasesNamed(name);
    filesPanel_->hide(); // the focus stays where the user chose the case
}

void MainWindow::loadCasesNamed(const std::string& name) {
    caseFile_.current().forEachCaseNamed(name,
                                         [this](const CaseRecord& record) { loadCase(record); });
    caseFile_.close();
}

void MainWindow::loadCase(const CaseRecord& record) {
    caseLabel_->setCaption(qs(visibleName(record.name())));
    const BudgetInputs inputs = record.inputs();
    for (int i = 0; i < kInputCount; ++i)
        applyPosition(static_cast<InputId>(i), clampPosition(inputTable()[i], inputs.positions[i]));
    calcUpdate();
}

CaseRecord MainWindow::captureCase() {
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i)
        inputs.positions[i] = spinners_[i]->position();
    const CaseRecord record = makeCaseRecord(saveNameEdit_->text().toStdString(), inputs);
    calcUpdate();
    return record;
}

void MainWindow::onSaveClicked() {
    if (saveNameEdit_->text().isEmpty()) {
        pleaseNameButton_->show();
        return;
    }
    const CaseRecord record = captureCase();
    caseFile_.current().appendCase(record);
    caseFile_.close();
    hideFilesPanel();
}

void MainWindow::onPleaseNameClicked() {
    pleaseNameButton_->hide();
}

void MainWindow::onDeleteListChosen() {
    caseFile_.current().deleteFirstCaseNamed(selectedName(deleteList_));
    caseFile_.close();
    hideFilesPanel();
}

void MainWindow::onCloseFilesClicked() {
    hideFilesPanel();
}

} // namespace varelto
