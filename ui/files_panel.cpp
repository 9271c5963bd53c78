// The Files panel: OPEN, SAVE, DELETE and CLOSE over the case file. The file is opened each
// time the panel is shown and closed after one action; store errors are not caught here.

#include "ui/main_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace varelto {

namespace {

const QString kCloseItem = QStringLiteral("CLICK TO CLOSE");

} // namespace

void MainWindow::buildFilesPanel() {
    filesPanel_ =
        place(new QTabWidget(this), "FilesPageControl", 125, 455, 696, 229, {"Arial", 19});
    const std::array<const char*, 4> sheetNames{"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    const std::array<const char*, 4> tabs{"OPEN", "SAVE", "DELETE", "CLOSE"};
    std::array<QWidget*, 4> sheets{};
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        sheets[k] = new QWidget;
        sheets[k]->setObjectName(sheetNames[k]);
        fillBackground(sheets[k], btnFace());
        filesPanel_->addTab(sheets[k], tabs[k]);
    }

    openList_ = place(new QListWidget(sheets[0]), "OpenListBox", 16, 0, 649, 177);
    saveNameEdit_ = place(new QLineEdit(sheets[1]), "SaveEdit", 16, 16, 665, 30);
    auto* save = button(sheets[1], "SaveButton", 14, 120, 101, 51, "OK");
    pleaseNameButton_ = button(sheets[1], "pleaseNameButton", 176, 120, 485, 57,
                               "Please enter a name, click to retry", {"MS Sans Serif", 22, true});
    pleaseNameButton_->hide();
    deleteList_ = place(new QListWidget(sheets[2]), "deleteListBox", 8, 8, 665, 177);
    auto* close = button(sheets[3], "Button8", 240, 56, 201, 41, "CLICK TO CLOSE");
    setTabOrder(saveNameEdit_, save);
    setTabOrder(save, pleaseNameButton_);

    listSelected(openList_, &MainWindow::onOpenListChosen);
    listSelected(deleteList_, &MainWindow::onDeleteListChosen);
    connect(save, &QPushButton::clicked, this, [this] { dispatch([this] { onSaveClicked(); }); });
    connect(pleaseNameButton_, &QPushButton::clicked, this,
            [this] { dispatch([this] { onPleaseNameClicked(); }); });
    connect(close, &QPushButton::clicked, this, [this] { dispatch([this] { onCloseFilesClicked(); }); });
    filesPanel_->hide();
}

void MainWindow::listSelected(QListWidget* list, void (MainWindow::*handler)()) {
    // Selecting an item, with the mouse or the keyboard, acts at once. Lists are rebuilt with
    // signals blocked, and focus alone makes an item current without selecting it.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list, handler] {
        if (list->selectedItems().isEmpty()) return;
        dispatch([this, handler] { (this->*handler)(); });
        // Still shown after a failure: choosing the same item again must act again.
        if (list->isVisible()) {
            const QSignalBlocker block(list);
            list->clearSelection();
        }
    });
}

std::string MainWindow::selectedText(QListWidget* list) const {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text().toStdString();
}

void MainWindow::onFilesClicked() {
    filesPanel_->show();
    {
        const QSignalBlocker blockOpen(openList_);
        const QSignalBlocker blockDelete(deleteList_);
        openList_->clear();
        deleteList_->clear();
        openList_->addItem(kCloseItem);
    }
    store_.openCaseFile();
    const std::vector<std::string> names = store_.listCaseNames();
    const QSignalBlocker blockOpen(openList_);
    const QSignalBlocker blockDelete(deleteList_);
    for (const std::string& name : names)
        openList_->addItem(qs(name));
    for (const std::string& name : names)
        deleteList_->addItem(qs(name));
}

void MainWindow::onOpenListChosen() {
    store_.forEachCaseNamed(selectedText(openList_),
                            [this](const CaseRecord& record) { loadCase(record); });
    store_.closeCaseFile();
    filesPanel_->hide();
}

void MainWindow::loadCase(const CaseRecord& record) {
    caseLabel_->setCaption(qs(record.name()));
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
    store_.appendCase(record);
    store_.closeCaseFile();
    filesPanel_->hide();
}

void MainWindow::onPleaseNameClicked() {
    pleaseNameButton_->hide();
}

void MainWindow::onDeleteListChosen() {
    store_.deleteFirstCaseNamed(selectedText(deleteList_));
    store_.closeCaseFile();
    filesPanel_->hide();
}

void MainWindow::onCloseFilesClicked() {
    filesPanel_->hide();
}

} // namespace varelto
