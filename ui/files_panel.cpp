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

void TForm1::buildFilesPanel() {
    FilesPageControl_ =
        place(new QTabWidget(this), "FilesPageControl", 125, 455, 696, 229, {"Arial", 19});
    const std::array<const char*, 4> sheetNames{"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    const std::array<const char*, 4> tabs{"OPEN", "SAVE", "DELETE", "CLOSE"};
    std::array<QWidget*, 4> sheets{};
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        sheets[k] = new QWidget;
        sheets[k]->setObjectName(sheetNames[k]);
        fillBackground(sheets[k], btnFace());
        FilesPageControl_->addTab(sheets[k], tabs[k]);
    }

    OpenListBox_ = place(new QListWidget(sheets[0]), "OpenListBox", 16, 0, 649, 177);
    SaveEdit_ = place(new QLineEdit(sheets[1]), "SaveEdit", 16, 16, 665, 30);
    auto* save = button(sheets[1], "SaveButton", 14, 120, 101, 51, "OK");
    pleaseNameButton_ = button(sheets[1], "pleaseNameButton", 176, 120, 485, 57,
                               "Please enter a name, click to retry", {"MS Sans Serif", 22, true});
    pleaseNameButton_->hide();
    deleteListBox_ = place(new QListWidget(sheets[2]), "deleteListBox", 8, 8, 665, 177);
    auto* close = button(sheets[3], "Button8", 240, 56, 201, 41, "CLICK TO CLOSE");
    setTabOrder(SaveEdit_, save);
    setTabOrder(save, pleaseNameButton_);

    listSelected(OpenListBox_, &TForm1::OpenListBoxClick);
    listSelected(deleteListBox_, &TForm1::deleteListBoxClick);
    connect(save, &QPushButton::clicked, this, [this] { dispatch([this] { SaveButtonClick(); }); });
    connect(pleaseNameButton_, &QPushButton::clicked, this,
            [this] { dispatch([this] { pleaseNameButtonClick(); }); });
    connect(close, &QPushButton::clicked, this, [this] { dispatch([this] { Button8Click(); }); });
    FilesPageControl_->hide();
}

void TForm1::listSelected(QListWidget* list, void (TForm1::*handler)()) {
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

std::string TForm1::selectedText(QListWidget* list) const {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text().toStdString();
}

void TForm1::Button1Click() {
    FilesPageControl_->show();
    {
        const QSignalBlocker blockOpen(OpenListBox_);
        const QSignalBlocker blockDelete(deleteListBox_);
        OpenListBox_->clear();
        deleteListBox_->clear();
        OpenListBox_->addItem(kCloseItem);
    }
    store_.openCaseFile();
    const std::vector<std::string> names = store_.listCaseNames();
    const QSignalBlocker blockOpen(OpenListBox_);
    const QSignalBlocker blockDelete(deleteListBox_);
    for (const std::string& name : names)
        OpenListBox_->addItem(qs(name));
    for (const std::string& name : names)
        deleteListBox_->addItem(qs(name));
}

void TForm1::OpenListBoxClick() {
    store_.forEachCaseNamed(selectedText(OpenListBox_),
                            [this](const CaseRecord& record) { loadCase(record); });
    store_.closeCaseFile();
    FilesPageControl_->hide();
}

void TForm1::loadCase(const CaseRecord& record) {
    caselabel_->setCaption(qs(record.name()));
    const BudgetInputs inputs = record.inputs();
    for (int i = 0; i < kInputCount; ++i)
        applyPosition(static_cast<InputId>(i), clampPosition(inputTable()[i], inputs.positions[i]));
    calcUpdate();
}

CaseRecord TForm1::captureCase() {
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i)
        inputs.positions[i] = spinners_[i]->position();
    const CaseRecord record = makeCaseRecord(SaveEdit_->text().toStdString(), inputs);
    calcUpdate();
    return record;
}

void TForm1::SaveButtonClick() {
    if (SaveEdit_->text().isEmpty()) {
        pleaseNameButton_->show();
        return;
    }
    const CaseRecord record = captureCase();
    store_.appendCase(record);
    store_.closeCaseFile();
    FilesPageControl_->hide();
}

void TForm1::pleaseNameButtonClick() {
    pleaseNameButton_->hide();
}

void TForm1::deleteListBoxClick() {
    store_.deleteFirstCaseNamed(selectedText(deleteListBox_));
    store_.closeCaseFile();
    FilesPageControl_->hide();
}

void TForm1::Button8Click() {
    FilesPageControl_->hide();
}

} // namespace varelto
