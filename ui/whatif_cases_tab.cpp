// The Cases tab: every saved case side by side, sortable by any column, read again whenever
// the case file changes; a double-click opens a case, Export writes them all as CSV, Import
// appends the cases of such a file (or lists why it refused it).

#include "ui/whatif_cases_tab.h"

#include "screen/whatif_cases.h"

#include "cases/case_export.h"
#include "cases/case_file.h"
#include "cases/case_import.h"
#include "cases/case_summaries.h"
#include "cases/import_file.h"
#include "screen/whatif_cases.h"
#include "ui/frozen_column.h"
#include "ui/input_units.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace varelto {

namespace {

constexpr int kSortRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;
constexpr int kOrderRole = Qt::UserRole + 4; // the case's place in the file

// Sorts as the screen model orders cases: by the number behind the text where the column has
// one, by the name in the name column; cases without the number below the others either way.
class SortItem : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;
    // Qt sorts descending by asking other < this: the order shown comes from the header.
    bool operator<(const QTableWidgetItem& other) const override {
        const QTableWidget* table = tableWidget();
        const bool ascending =
            !table || table->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
        return ascending ? caseShownBefore(key(), sortKey(other), true)
                         : caseShownBefore(sortKey(other), key(), false);
    }

  private:
    CaseSortKey key() const { return sortKey(*this); }
    static CaseSortKey sortKey(const QTableWidgetItem& item) {
        CaseSortKey key;
        const QVariant figure = item.data(kSortRole);
        if (figure.isValid()) key.figure = figure.toDouble();
        else if (item.column() == 0) key.name = item.text().toStdString();
        key.order = static_cast<std::size_t>(item.data(kOrderRole).toInt());
        return key;
    }
};

} // namespace

CasesTab::CasesTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::string casePath,
                   FileChooser chooseExportFile, FileChooser chooseImportFile,
                   std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), dispatcher_(dispatcher), casePath_(std::move(casePath)),
      chooseExportFile_(std::move(chooseExportFile)),
      chooseImportFile_(std::move(chooseImportFile)), changed_(std::move(changed)) {
    setObjectName("CasesPage");
    cases_ = new QTableWidget;
    cases_->setObjectName("CasesTable");
    cases_->setAccessibleName("Saved cases");
    // Column titles as the form names things, short, with the unit below; the full caption in
    // the tooltip.
    cases_->setColumnCount(1 + static_cast<int>(kSummaryColumns.size()) + kInputCount);
    int column = 0;
    const auto title = [this, &column](const QString& text, const QString& tip) {
        auto* item = new QTableWidgetItem(text);
        item->setToolTip(tip);
        cases_->setHorizontalHeaderItem(column++, item);
    };
    title("Name", "The name the case was saved under");
    for (const CaseColumn& shown : caseColumns()) {
        const SummaryColumn& c = shown.column;
        const QString caption = qs(outputTable()[static_cast<int>(c.result)].caption).simplified();
        title(qs(c.title), c.result == OutputId::netReturn
                               ? caption + " on the form: the net return per head"
                               : caption + " on the form");
    }
    for (const InputDef& def : inputTable())
        title(qs(shortCaption(def)) + '\n' + qs(unitOf(def)), qs(def.caption).simplified());
    cases_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cases_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cases_->setSelectionMode(QAbstractItemView::SingleSelection);
    cases_->verticalHeader()->hide();
    cases_->setSortingEnabled(true);
    cases_->horizontalHeader()->setSortIndicatorShown(true);
    cases_->setToolTip("Double-click a case or press Enter on it to open it; click a column's "
                       "title to sort by it.");
    // Tab leaves the table as it leaves any other control; the arrows move between cases.
    cases_->setTabKeyNavigation(false);
    cases_->installEventFilter(this);
    connect(cases_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openCaseAt(row); });
    // The names stay in view while the other columns scroll.
    auto* names = new FrozenColumn(cases_);
    names->setObjectName("CaseNames");
    names->setAccessibleName("Names of the saved cases");
    frozenNames_ = names;

    casesProblem_ = new QLabel;
    casesProblem_->setObjectName("CasesNote");
    casesProblem_->setWordWrap(true);
    // What the last Export or Import did; the list's own note follows the file.
    casesStatus_ = new QLabel;
    casesStatus_->setObjectName("CasesStatus");
    casesStatus_->setWordWrap(true);
    casesStatus_->hide();
    auto* exportButton = new QPushButton("Export CSV...");
    exportButton->setObjectName("ExportCases");
    exportButton->setAutoDefault(false);
    connect(exportButton, &QPushButton::clicked, this,
            [this] { dispatcher_.dispatch([this] { exportCases(); }); });

    auto* importButton = new QPushButton("Import CSV...");
    importButton->setObjectName("ImportCases");
    importButton->setAutoDefault(false);
    importButton->setToolTip("Appends the cases of a CSV file as Export writes it; a file with "
                             "any refused value is not imported at all.");
    connect(importButton, &QPushButton::clicked, this,
            [this] { dispatcher_.dispatch([this] { importCases(); }); });
    importProblems_ = new QListWidget;
    importProblems_->setObjectName("ImportProblems");
    importProblems_->setMaximumHeight(importProblems_->fontMetrics().height() * 8);
    importProblems_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(casesProblem_, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cases_, 1);
    layout->addWidget(casesStatus_);
    layout->addWidget(importProblems_);
    layout->addLayout(buttons);

    // The file and its folder: a file created, replaced or deleted is seen too.
    watcher_ = new QFileSystemWatcher(this);
    const QFileInfo file(QString::fromStdString(casePath_));
    watcher_->addPath(file.absolutePath());
    if (file.exists()) watcher_->addPath(file.absoluteFilePath());
    const auto fileChanged = [this] { changed_(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, fileChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, fileChanged);
}

bool CasesTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cases_ && event->type() == QEvent::KeyPress) {
        // Enter on a case opens it, as a double-click does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            cases_->currentRow() >= 0) {
            openCaseAt(cases_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CasesTab::openCaseAt(int row) {
    const QTableWidgetItem* item = cases_->item(row, 0);
    if (!item) return;
    const std::string name = item->data(kNameRole).toString().toStdString();
    dispatcher_.dispatch([this, name] {
        if (openCase) openCase(name);
    });
}

void CasesTab::refresh() {
    const QFileInfo file(QString::fromStdString(casePath_));
    // A replaced file drops out of the watch list: watch it again.
    if (file.exists() && !watcher_->files().contains(file.absoluteFilePath()))
        watcher_->addPath(file.absoluteFilePath());

    std::vector<CaseSummary> summaries;
    QString note;
    if (file.exists()) {
        try {
            CaseFile cases(casePath_, CaseFileAccess::readOnly);
            summaries = caseSummaries(cases.store(), fmt_);
            cases.close();
        } catch (const std::exception& e) {
            note = QString("The case file cannot be read: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    if (note.isEmpty())
        note = summaries.empty()
                   ? QString("No saved cases yet.")
                   : QString("%1 cases. Double-click one to open it.").arg(summaries.size());
    casesProblem_->setText(note);

    // The case selected before stays selected: the same name at the same place in the file,
    // or else the first of that name.
    QString keptName;
    int keptOrder = -1;
    if (const QTableWidgetItem* selected = cases_->item(cases_->currentRow(), 0);
        selected && cases_->selectionModel()->hasSelection()) {
        keptName = selected->data(kNameRole).toString();
        keptOrder = selected->data(kOrderRole).toInt();
    }

    cases_->setSortingEnabled(false);
    cases_->setRowCount(static_cast<int>(summaries.size()));
    for (int row = 0; row < static_cast<int>(summaries.size()); ++row) {
        const CaseSummary& s = summaries[static_cast<std::size_t>(row)];
        int column = 0;
        const auto put = [&](const QString& text, const QVariant& sortValue) {
            auto* item = new SortItem(text);
            item->setData(kOrderRole, row);
            if (sortValue.isValid()) {
                item->setData(kSortRole, sortValue);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            cases_->setItem(row, column++, item);
            return item;
        };
        QTableWidgetItem* name = put(qs(visibleName(s.name)), {});
        name->setData(kNameRole, QString::fromStdString(s.name));
        name->setToolTip(s.failure ? name->text() + ": " + qs(failureMessage(s.failure->kind))
                                   : name->text());
        for (const CaseColumn& shown : caseColumns()) {
            const SummaryColumn& c = shown.column;
            const SummaryValue& v = s.*(c.value);
            put(v.computed ? qs(v.text) : QStringLiteral("\u2014"),
                v.computed ? QVariant(v.value) : QVariant());
        }
        for (int i = 0; i < kInputCount; ++i) {
            const InputDef& def = inputTable()[i];
            const std::int32_t p = clampPosition(def, s.inputs.positions[i]);
            put(qs(displayText(def, p, fmt_)), QVariant(p));
        }
    }
    cases_->setSortingEnabled(true);
    cases_->resizeColumnsToContents();
    // A long name is cut short (whole in its tooltip) so that the results beside it show.
    cases_->setColumnWidth(
        0, std::min(cases_->columnWidth(0), std::max(cases_->fontMetrics().averageCharWidth() * 14,
                                                     cases_->viewport()->width() / 4)));
    cases_->clearSelection();
    if (!keptName.isNull()) {
        int found = -1;
        for (int row = 0; row < cases_->rowCount(); ++row) {
            const QTableWidgetItem* item = cases_->item(row, 0);
            if (item->data(kNameRole).toString() != keptName) continue;
            if (found < 0 || item->data(kOrderRole).toInt() == keptOrder) found = row;
        }
        if (found >= 0) {
            cases_->selectRow(found);
            cases_->scrollToItem(cases_->item(found, 0));
        }
    }
    frozenNames_->follow();
}

void CasesTab::showCasesStatus(const QString& text) {
    casesStatus_->setText(text);
    casesStatus_->setVisible(!text.isEmpty());
}

void CasesTab::exportCases() {
    const QString path = chooseExportFile_ ? chooseExportFile_(*this) : QString();
    if (path.isEmpty()) return;
    // The file as it is at one moment, copied aside before the export is written.
    CaseFile file(casePath_);
    const std::unique_ptr<CaseStore> copy = file.store().snapshot(QDir::tempPath().toStdString());
    file.close();
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create " + path.toStdString());
    const bool written = varelto::exportCases(*copy, ExportFormat::csv, out, ranges_);
    out.close();
    if (!written || !out) throw std::runtime_error("Cannot write " + path.toStdString());
    showCasesStatus(
        QString("The saved cases were exported to %1.").arg(QDir::toNativeSeparators(path)));
}

// The whole file is checked before anything is written; its problems, or the names stored
// otherwise than the file has them, stay listed under the table until the next import.
void CasesTab::importCases() {
    const QString path = chooseImportFile_ ? chooseImportFile_(*this) : QString();
    if (path.isEmpty()) return;
    const QString shown = QDir::toNativeSeparators(path);
    std::string bytes;
    try {
        bytes = readImportFile(QFile::encodeName(path).toStdString());
    } catch (const IoError& e) {
        throw std::runtime_error("Cannot read " + shown.toStdString() + ": " + e.what());
    }
    const CaseImport import = readCaseCsv(bytes, ranges_);
    std::vector<std::string> listed;
    if (import.refused()) {
        listed = import.problemTexts();
        showCasesStatus(qs(import.refusalSummary(shown.toStdString())));
    } else if (!import.cases.empty()) {
        CaseFile file(casePath_);
        listed = appendImportedCases(file.store(), import);
        file.close();
        refresh();
        showCasesStatus(QString(import.cases.size() == 1 ? "Imported %1 case from %2."
                                                         : "Imported %1 cases from %2.")
                            .arg(import.cases.size())
                            .arg(shown));
    } else {
        showCasesStatus(QString("No cases in %1.").arg(shown));
    }
    importProblems_->clear();
    for (const std::string& text : listed)
        importProblems_->addItem(qs(text));
    importProblems_->setVisible(!listed.empty());
}

} // namespace varelto
