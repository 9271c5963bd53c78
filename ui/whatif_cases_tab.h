#pragma once
// The what-if pane's Cases tab: every case of the case file side by side (its name, the main
// results and the seventeen inputs), sortable by any column and read again whenever the file
// changes; a double-click or Enter opens a case in the form; Export writes them all as CSV and
// Import appends the cases of such a file, or lists why it refused it.
//
//   refresh() -> caseSummaries(case file) -> the table; the file watched -> changed

#include "model/format.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QWidget>

#include <functional>
#include <string>

class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QTableWidget;

namespace varelto {

class FrozenColumn;

class CasesTab : public QWidget, public WhatIfTab {
  public:
    // Where Export writes and the file Import reads: the chosen path, empty to cancel.
    using FileChooser = std::function<QString(QWidget& parent)>;

    // casePath is the case file the tab lists and watches; changed runs when the file or its
    // folder changes on disk.
    CasesTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::string casePath,
             FileChooser chooseExportFile, FileChooser chooseImportFile,
             std::function<void()> changed, QWidget* parent = nullptr);

    // Run at a dispatch point for a case opened from the table.
    std::function<void(const std::string& name)> openCase;
    // Reads the case file again.
    void refresh();
    void refresh(const BudgetInputs*) override { refresh(); }
    // The saved cases do not change with the case on screen.
    bool followsCase() const override { return false; }
    bool needsCase() const override { return false; }
    // Export brings positions into the ranges the form takes; import checks values against them.
    void rangesChanged(RangeSet ranges) override { ranges_ = ranges; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void openCaseAt(int row);
    void showCasesStatus(const QString& text);
    void exportCases();
    void importCases();

    LocaleFormat fmt_;
    RangeSet ranges_ = RangeSet::standard;
    Dispatcher& dispatcher_;
    std::string casePath_;
    FileChooser chooseExportFile_;
    FileChooser chooseImportFile_;
    std::function<void()> changed_;
    QTableWidget* cases_ = nullptr;
    QLabel* casesProblem_ = nullptr;
    QLabel* casesStatus_ = nullptr; // what the last Export or Import did
    FrozenColumn* frozenNames_ = nullptr;
    QListWidget* importProblems_ = nullptr; // why a file was refused, or which names changed
    QFileSystemWatcher* watcher_ = nullptr;
};

} // namespace varelto
