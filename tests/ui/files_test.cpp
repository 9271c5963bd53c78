// The Files panel over a case file in a temporary folder.

#include "window_fixture.h"

#include "cases/case_store.h"
#include "failing_read.h"
#include "interchange/case_record.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace varelto::testing {
namespace {

class FilesPanel : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
    }

    QListView* openList() const { return find<QListView>(Control::openList); }
    QListView* deleteList() const { return find<QListView>(Control::deleteList); }
    bool panelShown() const { return find(Control::filesPanel)->isVisible(); }
    QStringList items(QListView* list) const {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->model()->index(row, 0).data().toString();
        return texts;
    }
    qint64 fileSize() const { return QFileInfo(casePath()).size(); }

    void chooseRow(QListView* list, int row) {
        const QRect place = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }
    void save(const QString& name) {
        click(Control::filesButton);
        find<QTabWidget>(Control::filesPanel)->setCurrentIndex(1);
        find<QLineEdit>(Control::saveNameEdit)->setText(name);
        click(Control::saveButton);
    }
    void open(int row) {
        click(Control::filesButton);
        chooseRow(openList(), row);
    }
    QString casePath() const { return QString::fromStdString(folder.casePath()); }
    // Appends records straight to the file, as an earlier run would have left them.
    void storeCases(const std::vector<std::pair<std::string, BudgetInputs>>& cases) const {
        CaseStore store(folder.casePath());
        store.openCaseFile();
        for (const auto& [name, inputs] : cases)
            store.appendCase(makeCaseRecord(name, inputs));
        store.closeCaseFile();
    }

    // Many records at once, written as another program would (no sync per record).
    void writeCases(int count, const std::function<std::string(int)>& nameOf) const {
        std::ofstream out(folder.casePath(), std::ios::binary | std::ios::app);
        for (int k = 0; k < count; ++k) {
            BudgetInputs inputs = defaultCase().inputs;
            inputs[InputId::miscellaneous] = k % 1000;
            CaseRecord record = makeCaseRecord(nameOf(k), inputs);
            // The name as older files may hold it: control characters kept (saving stores "?").
            const std::string written = writtenName(nameOf(k));
            std::copy(written.begin(), written.end(), record.bytes.begin() + 1);
            out.write(reinterpret_cast<const char*>(record.bytes.data()), kRecordSize);
        }
    }
};

// Behind another program's lock the click waits; after a second the message area says so,
// and the window goes on painting and running its timers until the lock is free.
TEST_F(FilesPanel, AWaitForAnotherProgramIsToldInTheMessageArea) {
    storeCases({{"Kept", defaultCase().inputs}});
    const int fd = ::open(folder.casePath().c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    QStringList seen;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (messageShown()) seen = messageLines();
        if (ticks == 30) ::close(fd); // about 1.5 s
    });
    timer.start(50);
    click(Control::filesButton);
    timer.stop();
    EXPECT_GE(ticks, 20);
    EXPECT_EQ(seen,
              QStringList{"Waiting for another program that is using the case file " + casePath()});
    EXPECT_EQ(items(openList()), (QStringList{"CLICK TO CLOSE", "Kept"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesPanel, EmptyFileListsOnlyTheCloseItem) {
    click(Control::filesButton);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items(openList()), QStringList{"CLICK TO CLOSE"});
    EXPECT_EQ(deleteList()->model()->rowCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(casePath()));
    chooseRow(openList(), 0);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesPanel, SavedCaseOpensAgainWithItsNameAndPositions) {
    type(InputId::miscellaneous, "3", true);
    save("Steers 2024");
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(fileSize(), 100);
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Default Screen"); // saving names nothing

    type(InputId::miscellaneous, "4", true);
    click(Control::filesButton);
    EXPECT_EQ(items(openList()), (QStringList{"CLICK TO CLOSE", "Steers 2024"}));
    EXPECT_EQ(items(deleteList()), QStringList{"Steers 2024"});
    const int before = probe().recalcCount();
    chooseRow(openList(), 1);
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Steers 2024");
    EXPECT_EQ(position(InputId::miscellaneous), 300);
    EXPECT_EQ(boxText(InputId::miscellaneous), "3");
    EXPECT_EQ(probe().recalcCount() - before, 3); // the changed Misc twice, then the load's own
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesPanel, DuplicateNamesOpenTheLaterAndDeleteTheEarlier) {
    type(InputId::miscellaneous, "3", true);
    save("Twice");
    type(InputId::miscellaneous, "4", true);
    save("Twice");
    type(InputId::miscellaneous, "5", true);

    click(Control::filesButton);
    EXPECT_EQ(items(deleteList()), (QStringList{"Twice", "Twice"}));
    chooseRow(openList(), 1);
    EXPECT_EQ(position(InputId::miscellaneous), 400);

    click(Control::filesButton);
    chooseRow(deleteList(), 1);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(fileSize(), 100);
    EXPECT_EQ(position(InputId::miscellaneous), 400); // deleting leaves the window alone

    type(InputId::miscellaneous, "5", true);
    open(1);
    EXPECT_EQ(position(InputId::miscellaneous), 400);
}

TEST_F(FilesPanel, EmptyNameOnlyShowsThePrompt) {
    click(Control::filesButton);
    const int before = probe().recalcCount();
    click(Control::saveButton);
    EXPECT_FALSE(find(Control::pleaseNameButton)->isHidden()); // on its tab
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(fileSize(), 0);
    EXPECT_EQ(probe().recalcCount(), before);
    // The prompt outlives a save with a name; only its own click hides it.
    find<QLineEdit>(Control::saveNameEdit)->setText("Named");
    click(Control::saveButton);
    click(Control::filesButton);
    EXPECT_FALSE(find(Control::pleaseNameButton)->isHidden()); // on its tab
    click(Control::pleaseNameButton);
    EXPECT_TRUE(find(Control::pleaseNameButton)->isHidden());
}

TEST_F(FilesPanel, CaseNamedLikeTheCloseItemOpensFromTheFirstRow) {
    type(InputId::miscellaneous, "3", true);
    save("CLICK TO CLOSE");
    type(InputId::miscellaneous, "4", true);
    open(0);
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "CLICK TO CLOSE");
    EXPECT_EQ(position(InputId::miscellaneous), 300);
}

TEST_F(FilesPanel, LongNamesAreCutToThirtyCharacters) {
    save("A name of thirty-one characters");
    click(Control::filesButton);
    EXPECT_EQ(items(deleteList()), QStringList{"A name of thirty-one character"});
}

TEST_F(FilesPanel, LoadingClampsPositionsOutsideTheRange) {
    BudgetInputs wild = defaultCase().inputs;
    wild[InputId::dailyGain] = 500;
    wild[InputId::miscellaneous] = -7;
    storeCases({{"Wild", wild}});
    open(1);
    EXPECT_EQ(position(InputId::dailyGain), 100);
    EXPECT_EQ(position(InputId::miscellaneous), 0);
    EXPECT_EQ(boxText(InputId::dailyGain), "10");
}

TEST_F(FilesPanel, FailingRecalculationStopsTheLoad) {
    BudgetInputs first = defaultCase().inputs;
    first[InputId::rationCharge] = 5000;
    first[InputId::beginWeight] = 0;
    first[InputId::miscellaneous] = 900;
    BudgetInputs second = defaultCase().inputs;
    second[InputId::rationCharge] = 9000;
    storeCases({{"Zero", first}, {"Zero", second}});

    open(1);
    // The box's own run shows the failure, then it leaves applyPosition and the scan.
    EXPECT_EQ(errors, (QStringList{"Floating point division by zero.",
                                   "Floating point division by zero."}));
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Zero");
    EXPECT_EQ(position(InputId::rationCharge), 5000);
    EXPECT_EQ(position(InputId::beginWeight), 0);
    EXPECT_EQ(position(InputId::miscellaneous), 200); // after the failing input: not applied
    EXPECT_FALSE(panelShown());
    // Set aside, not broken: the next showing reopens the file.
    errors.clear();
    probe().applyPosition(InputId::beginWeight, 700);
    click(Control::filesButton);
    EXPECT_EQ(deleteList()->model()->rowCount(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesPanel, FileThatCannotBeOpenedOrCreatedIsTheFailedState) {
    ASSERT_TRUE(QDir().mkdir(casePath()));
    click(Control::filesButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith('.'));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items(openList()), QStringList{"CLICK TO CLOSE"});
    EXPECT_EQ(deleteList()->model()->rowCount(), 0);

    chooseRow(openList(), 0);
    EXPECT_EQ(errors.last(), "I/O error 103.");
    EXPECT_TRUE(panelShown());
    chooseRow(openList(), 0); // the same item again fails again
    EXPECT_EQ(errors.size(), 3);

    find<QLineEdit>(Control::saveNameEdit)->setText("Lost");
    const int before = probe().recalcCount();
    click(Control::saveButton);
    EXPECT_EQ(probe().recalcCount() - before, 1);
    EXPECT_EQ(errors.size(), 4);
    EXPECT_EQ(errors.last(), "I/O error 103.");
    EXPECT_FALSE(panelShown());
}

TEST_F(FilesPanel, ChangingAnInputHidesThePanel) {
    click(Control::filesButton);
    arrow(InputId::miscellaneous, true);
    EXPECT_FALSE(panelShown());
    click(Control::filesButton);
    EXPECT_TRUE(panelShown());
    click(Control::filesCloseButton);
    EXPECT_FALSE(panelShown());
}

// The strip right of the four tabs is painted: a help text beneath does not show through.
TEST_F(FilesPanel, TabStripCoversWhatLiesBeneath) {
    click(Control::helpButton);
    click(Control::filesButton);
    auto* panel = find<QTabWidget>(Control::filesPanel);
    const QRect tabs = panel->tabBar()->geometry();
    const QPoint strip = panel->mapTo(form.get(), QPoint(tabs.right() + 20, tabs.center().y()));
    ASSERT_LT(tabs.right() + 20, panel->width());
    const QImage window = form->grab().toImage();
    EXPECT_EQ(QColor(window.pixel(strip)), panel->palette().color(QPalette::Window));
}

// Whichever action hides the panel, the keyboard goes on from the Files button.
TEST_F(FilesPanel, FocusReturnsToTheFilesButton) {
    save("Kept");
    EXPECT_TRUE(find(Control::filesButton)->hasFocus()) << "after SAVE";
    for (const auto& [what, act] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"OPEN", [this] { chooseRow(openList(), 1); }},
             {"CLOSE", [this] { click(Control::filesCloseButton); }},
             {"DELETE", [this] { chooseRow(deleteList(), 0); }}}) {
        click(Control::filesButton);
        act();
        EXPECT_FALSE(panelShown()) << what;
        EXPECT_TRUE(find(Control::filesButton)->hasFocus()) << what;
    }
}

TEST_F(FilesPanel, KeyboardSelectionActsAtOnce) {
    save("First");
    save("Second");
    click(Control::filesButton);
    deleteList()->setFocus();
    QTest::keyClick(deleteList(), Qt::Key_End);
    EXPECT_FALSE(panelShown());
    click(Control::filesButton);
    EXPECT_EQ(items(deleteList()), QStringList{"First"});
}

// The store reads 1,024 records at a time; a read failing at the second block must leave the
// names of the first listed, and an OPEN scan must have applied what it read before the failure.
TEST_F(FilesPanel, ReadFailureKeepsWhatWasReadBeforeIt) {
    writeCases(1500, [](int k) {
        return k == 3 || k == 1200 ? std::string("Twin") : "Case " + std::to_string(k);
    });
    constexpr off_t kSecondBlock = 1024 * kRecordSize;

    failReadsFrom(kSecondBlock);
    click(Control::filesButton);
    failReadsFrom(-1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(openList()->model()->rowCount(), 1 + 1024);
    EXPECT_EQ(deleteList()->model()->rowCount(), 1024);
    EXPECT_EQ(items(deleteList()).last(), "Case 1023");

    click(Control::filesButton);
    ASSERT_EQ(deleteList()->model()->rowCount(), 1500);
    failReadsFrom(kSecondBlock);
    chooseRow(openList(), 1 + 3);
    failReadsFrom(-1);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Twin");
    EXPECT_EQ(position(InputId::miscellaneous), 3); // the first Twin; the second was never read
    EXPECT_FALSE(panelShown());
}

// A name written by another program may hold control characters: shown and printed with a
// stand-in, one row and one line each, and still found by its stored bytes.
TEST_F(FilesPanel, ControlCharactersInNamesShowAsStandIns) {
    writeCases(2,
               [](int k) { return k == 0 ? std::string("Line\nfeed\t") : std::string("Plain"); });
    click(Control::filesButton);
    const QString shown = QString::fromUtf8("Line\uFFFDfeed\uFFFD");
    EXPECT_EQ(items(deleteList()), (QStringList{shown, "Plain"}));
    chooseRow(openList(), 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), shown);
    EXPECT_EQ(position(InputId::miscellaneous), 0);
    const std::vector<std::string> report = probe().reportLines();
    EXPECT_EQ(report.size(), 51u);
    EXPECT_EQ(QString::fromStdString(report[1]), shown);

    click(Control::filesButton);
    chooseRow(deleteList(), 0);
    click(Control::filesButton);
    EXPECT_EQ(items(deleteList()), QStringList{"Plain"});
}

} // namespace
} // namespace varelto::testing
