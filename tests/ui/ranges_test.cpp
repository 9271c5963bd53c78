// The window's Today's ranges check box: it widens the spinners and the boxes, is remembered in
// the settings, and when cleared shows the case again within the default ranges, saying what
// moved; a case saved wide keeps its record.

#include "window_fixture.h"

#include "screen/form_state.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>

namespace varelto::testing {
namespace {

class TodayRanges : public WindowTest {
  protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(folder.path("varelto.conf"), QSettings::IniFormat);
        reopen();
    }
    void TearDown() override {
        WindowTest::TearDown();
        settings.reset();
    }
    // A window as the next run starts it, over the same settings and case file.
    void reopen() {
        form.reset();
        form = std::make_unique<MainWindow>(usEnglish(), services.make(folder, settings.get()));
        form->show();
        QApplication::setActiveWindow(form.get());
        start();
    }
    QCheckBox* todayRanges() const { return find<QCheckBox>(Control::rangesCheckBox); }
    QByteArray caseFile() const {
        QFile file(QString::fromStdString(folder.casePath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void save(const QString& name) {
        click(Control::filesButton);
        find<QTabWidget>(Control::filesPanel)->setCurrentIndex(1);
        find<QLineEdit>(Control::saveNameEdit)->setText(name);
        click(Control::saveButton);
    }

    std::unique_ptr<QSettings> settings;
};

TEST_F(TodayRanges, TheSwitchWidensTheFormAndIsRemembered) {
    ASSERT_FALSE(todayRanges()->isChecked());
    EXPECT_EQ(probe().spinner(InputId::sellingPrice)->maximum(), 15000);
    type(InputId::sellingPrice, "235", true);
    EXPECT_EQ(position(InputId::sellingPrice), 2300); // "23" taken, "235" refused
    ASSERT_TRUE(messageShown());
    EXPECT_EQ(messageLines().back(),
              "Today's ranges accept this value: tick Today's ranges at the top right of the "
              "window.");

    QTest::mouseClick(todayRanges(), Qt::LeftButton, {}, QPoint(8, todayRanges()->height() / 2));
    ASSERT_TRUE(todayRanges()->isChecked());
    EXPECT_EQ(settings->value("form/ranges").toString(), "today");
    EXPECT_EQ(probe().spinner(InputId::sellingPrice)->maximum(), 100000);
    EXPECT_EQ(probe().spinner(InputId::endWeight)->maximum(), 2500);
    type(InputId::sellingPrice, "235", true);
    EXPECT_EQ(position(InputId::sellingPrice), 23500);
    type(InputId::endWeight, "1550", true);
    EXPECT_EQ(position(InputId::endWeight), 1550);
    const QString wideNet = result(OutputId::netReturn);
    errors.clear(); // what the weight's first keys gave (an ending weight below the beginning)
    save("Winter pen");
    const QByteArray saved = caseFile();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The next run starts with today's ranges.
    reopen();
    EXPECT_TRUE(todayRanges()->isChecked());
    EXPECT_EQ(probe().spinner(InputId::veterinary)->maximum(), 20000);

    // Cleared: the case is shown within the default ranges, what moved is told, and the file
    // keeps what was saved.
    type(InputId::sellingPrice, "235", true);
    type(InputId::endWeight, "1550", true);
    EXPECT_EQ(result(OutputId::netReturn), wideNet);
    errors.clear();
    todayRanges()->click();
    EXPECT_EQ(settings->value("form/ranges").toString(), "default");
    EXPECT_EQ(position(InputId::sellingPrice), 15000);
    EXPECT_EQ(boxText(InputId::endWeight), "1500");
    EXPECT_NE(result(OutputId::netReturn), wideNet);
    EXPECT_EQ(messageLines(),
              (QStringList{"Brought into the default ranges: Ending (sell) weight (was 1550), "
                           "Selling price (was 235).",
                           "Today's ranges keep these values: tick Today's ranges at the top "
                           "right of the window."}));
    EXPECT_EQ(caseFile(), saved);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
} // namespace varelto::testing
