#include "ui/files_panel.h"

#include "screen/accessible_names.h"
#include "screen/files_rules.h"
#include "ui/input_form.h"
#include "ui/message_area.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

namespace varelto {

namespace {

const QString kCloseItem = QStringLiteral("CLICK TO CLOSE");

} // namespace

FilesPanel::FilesPanel(ControlPlacer& placer, InputForm& form, MessageArea& message,
                       std::string casePath)
    : form_(form), dispatcher_(placer.dispatcher()),
      filesButton_(placer.widget(Control::filesButton)),
      caseFile_(casePath, CaseFileAccess::createIfMissing, caseFileWait(message, casePath)) {
    QWidget* window = placer.widget(Control::form);
    panel_ = placer.place(new QTabWidget(window), row(Control::filesPanel));
    // Its strip right of the tabs is part of the panel: nothing beneath shows through.
    fillBackground(panel_, btnFace());
    for (Control sheet :
         {Control::openSheet, Control::saveSheet, Control::deleteSheet, Control::closeSheet}) {
        const ControlRow& r = row(sheet);
        auto* page = new QWidget;
        page->setObjectName(r.name);
        fillBackground(page, btnFace());
        panel_->addTab(page, r.caption);
        placer.name(sheet, page);
    }

    openNames_ = new CaseNameModel(caseNames_, kCloseItem, window);
    deleteNames_ = new CaseNameModel(caseNames_, QString(), window);
    openList_ = caseList(placer, Control::openList, openNames_, &FilesPanel::onOpenListChosen);
    openList_->setAccessibleName(qs(kOpenListName));
    saveNameEdit_ =
        placer.place(new QLineEdit(placer.widget(Control::saveSheet)), row(Control::saveNameEdit));
    saveNameEdit_->setAccessibleName(qs(kSaveNameBoxName));
    // Enter in the name box saves, as SAVE does.
    QObject::connect(saveNameEdit_, &QLineEdit::returnPressed, panel_,
                     [this] { dispatcher_.dispatch([this] { onSaveClicked(); }); });
    auto* save = placer.button(Control::saveButton, [this] { onSaveClicked(); });
    pleaseNameButton_ = placer.button(Control::pleaseNameButton, [this] { onPleaseNameClicked(); });
    pleaseNameButton_->hide();
    deleteList_ =
        caseList(placer, Control::deleteList, deleteNames_, &FilesPanel::onDeleteListChosen);
    deleteList_->setAccessibleName(qs(kDeleteListName));
    placer.button(Control::filesCloseButton, [this] { hideAfterAction(); });
    QWidget::setTabOrder(saveNameEdit_, save);
    QWidget::setTabOrder(save, pleaseNameButton_);
    panel_->hide();
}

QListView* FilesPanel::caseList(ControlPlacer& placer, Control control, CaseNameModel* model,
                                void (FilesPanel::*handler)()) {
    const ControlRow& r = row(control);
    auto* list = placer.place(new QListView(placer.widget(r.parent)), r);
    // Every row is one line of the list's font: the view lays out a million rows at once.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    // Selecting an item, with the mouse or the keyboard, acts at once. Focus alone makes an
    // item current without selecting it; a rebuilt list selects nothing.
    QItemSelectionModel* selection = list->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, panel_,
                     [this, list, selection, handler] {
                         if (!selection->hasSelection()) return;
                         dispatcher_.dispatch([this, handler] { (this->*handler)(); });
                         // Still shown after a failure: choosing the same item again must act
                         // again.
                         if (list->isVisible()) {
                             const QSignalBlocker block(selection);
                             selection->clearSelection();
                         }
                     });
    return list;
}

std::string FilesPanel::selectedName(QListView* list) const {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    return static_cast<const CaseNameModel*>(list->model())->name(rows.first().row());
}

void FilesPanel::hide() {
    panel_->setVisible(false);
}

void FilesPanel::hideAfterAction() {
    panel_->hide();
    filesButton_->setFocus();
}

void FilesPanel::showList() {
    panel_->show();
    // The keys go on into the panel: its sheets' tabs first, Tab on to the sheet's list.
    panel_->tabBar()->setFocus(Qt::OtherFocusReason);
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

CaseFileWait FilesPanel::caseFileWait(MessageArea& message, const std::string& casePath) {
    CaseFileWait wait;
    wait.waiting = [&message, path = QString::fromStdString(casePath)](bool first) {
        if (first)
            message.show({QStringLiteral("Waiting for another program that is using the case "
                                         "file %1")
                              .arg(path)});
        // Paints and timers only: no click reaches the window before this operation ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // What the store settled on its own (a journal left without its case file).
    wait.notice = [&message](const std::string& what) {
        message.show({QString::fromStdString(what)});
    };
    return wait;
}

void FilesPanel::onOpenListChosen() {
    loadCasesNamed(selectedName(openList_));
    hideAfterAction();
}

void FilesPanel::openCaseNamed(const std::string& name) {
    caseFile_.open(); // as showing the Files panel opens it
    loadCasesNamed(name);
    panel_->hide(); // the focus stays where the user chose the case
}

void FilesPanel::loadCasesNamed(const std::string& name) {
    caseFile_.current().forEachCaseNamed(name, [this](const CaseRecord& record) {
        form_.showCase(shownName(record), record.inputs());
    });
    caseFile_.close();
}

void FilesPanel::onSaveClicked() {
    const SaveDecision save = decideSave(form_.state(), saveNameEdit_->text().toStdString());
    if (save.outcome == SaveDecision::Outcome::askForName) {
        pleaseNameButton_->show();
        return;
    }
    form_.settle(save.failure); // a refused save ends here, its failure shown
    caseFile_.current().appendCase(save.record);
    caseFile_.close();
    hideAfterAction();
}

void FilesPanel::onPleaseNameClicked() {
    pleaseNameButton_->hide();
}

void FilesPanel::onDeleteListChosen() {
    caseFile_.current().deleteFirstCaseNamed(selectedName(deleteList_));
    caseFile_.close();
    hideAfterAction();
}

} // namespace varelto
