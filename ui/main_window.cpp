// The window's layout, start-up scaling, dispatch point, message area and exit box.

#include "ui/main_window.h"

#include "ui/errors.h"
#include "ui/help_texts.h"
#include "ui/scaling.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

namespace varelto {

namespace {

// Where each input row stands (its top, and whether it is in the right-hand column) and the
// designer names of its box, spinner and caption label.
struct RowPlace {
    InputId id;
    int top;
    bool right;
    const char* editName;
    const char* spinnerName;
    const char* labelName;
};
constexpr std::array<RowPlace, kInputCount> kRows{{
    {InputId::rationCharge, 60, false, "rationChargeEdit", "rationChargeScrollBar", "Label1"},
    {InputId::dayYard, 100, false, "dayYardEdit", "dayYardScrollBar", "Label5"},
    {InputId::BeginWt, 140, false, "BeginWtEdit", "BeginWtScrollBar", "Label12"},
    {InputId::EndWt, 180, false, "EndWtEdit", "EndWtScrollBar", "Label13"},
    {InputId::ADG, 220, false, "ADGEdit", "ADGScrollBar", "Label3"},
    {InputId::FeedCon, 260, false, "FeedConEdit", "FeedConScrollBar", "Label2"},
    {InputId::Shrink, 300, false, "ShrinkEdit", "ShrinkScrollBar", "Label17"},
    {InputId::Death, 340, false, "DeathEdit", "DeathScrollBar", "Label16"},
    {InputId::ProcCharge, 380, false, "ProcChargeEdit", "ProcChargeScrollbar", "Label6"},
    {InputId::Interest, 60, true, "InterestEdit", "InterestScrollBar", "Label11"},
    {InputId::PurchPrice, 100, true, "PurchPriceEdit", "PurchPriceScrollBar", "Label14"},
    {InputId::SellPrice, 140, true, "SellPriceEdit", "SellPriceScrollBar", "Label15"},
    {InputId::PregCheck, 220, true, "PregCheckEdit", "PregCheckScrollBar", "Label7"},
    {InputId::Vet, 260, true, "VetEdit", "VetScrollbar", "Label8"},
    {InputId::Haul, 300, true, "HaulEdit", "HaulScrollBar", "Label9"},
    {InputId::HaulS, 340, true, "HaulSEdit", "HaulSScrollBar", "Label21"},
    {InputId::Misc, 380, true, "MiscEdit", "MiscScrollBar", "Label10"},
}};

// Where each result stands and the designer names of its value and caption labels.
struct ResultPlace {
    OutputId id;
    int top;
    bool right;
    const char* valueName;
    const char* captionName;
};
constexpr std::array<ResultPlace, kOutputCount> kResultRows{{
    {OutputId::noDays, 20, true, "noDaysLabel", "Label4"},
    {OutputId::FRC, 80, false, "FRCLabel", "Label22"},
    {OutputId::FRCD, 110, false, "FRCDLabel", "Label24"},
    {OutputId::Yardage, 140, false, "YardageLabel", "Label26"},
    {OutputId::intcalc, 170, false, "intcalcLabel", "Label28"},
    {OutputId::TVC, 200, false, "TVCLabel", "Label30"},
    {OutputId::feedcostGain, 260, false, "feedcostGainLabel", "Label42"},
    {OutputId::TCGain, 290, false, "TCGainLabel", "Label44"},
    {OutputId::saleval, 80, true, "salevalLabel", "Label32"},
    {OutputId::purchCost, 110, true, "purchCostLabel", "Label34"},
    {OutputId::deathLoss, 140, true, "deathLossLabel", "Label36"},
    {OutputId::Gret, 170, true, "GretLabel", "Label38"},
    {OutputId::GretMV, 200, true, "GretMVLabel", "Label40"},
    {OutputId::BESell, 260, true, "BESellLabel", "Label46"},
    {OutputId::BEpurch, 290, true, "BEpurchLabel", "Label48"},
}};

// Tab order; hidden controls are skipped by Qt itself.
constexpr std::array kFocusOrder{
    "rationChargeEdit",
    "rationChargeScrollBar",
    "FeedConEdit",
    "ADGEdit",
    "dayYardEdit",
    "ProcChargeEdit",
    "PregCheckEdit",
    "VetEdit",
    "HaulEdit",
    "MiscEdit",
    "FeedConScrollBar",
    "ADGScrollBar",
    "dayYardScrollBar",
    "ProcChargeScrollbar",
    "PregCheckScrollBar",
    "VetScrollbar",
    "HaulScrollBar",
    "MiscScrollBar",
    "BeginWtEdit",
    "EndWtEdit",
    "PurchPriceEdit",
    "SellPriceEdit",
    "DeathEdit",
    "ShrinkEdit",
    "InterestScrollBar",
    "BeginWtScrollBar",
    "EndWtScrollBar",
    "PurchPriceScrollBar",
    "SellPriceScrollBar",
    "DeathScrollBar",
    "ShrinkScrollBar",
    "Button1",
    "Button2",
    "HelpButton3",
    "Button4",
    "wrongMemo",
    "InterestEdit",
    "HaulSScrollBar",
    "HaulSEdit",
    "FilesPageControl",
    "Button3",
    "Button5",
    "Button6",
    "Button7",
    "Button9",
};

} // namespace

MainWindow::MainWindow(const LocaleFormat& fmt, QWidget* parent) : QWidget(parent), fmt_(fmt) {
    setObjectName("Form1");
    setWindowTitle("Varelto");
    QFont windowFont("Arial");
    windowFont.setPixelSize(19);
    setFont(windowFont);
    fillBackground(this, btnFace());
    resize(1021, 751);

    errorReporter = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Varelto"), text, QMessageBox::Ok,
                        this);
        box.exec();
    };

    buildWindow();
}

MainWindow::~MainWindow() = default;

void MainWindow::dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unknown exception"));
    }
}

void MainWindow::reportError(const QString& message) {
    // A held arrow must not keep repeating behind the error box.
    for (Spinner* s : spinners_)
        if (s) s->stopRepeat();
    if (errorReporter) errorReporter(errorBoxText(message));
}

void MainWindow::placeWidget(QWidget* widget, const char* name, int left, int top, int width,
                         int height, const Font& font) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    if (font.family) {
        QFont f(font.family);
        f.setPixelSize(font.pixels);
        f.setBold(font.bold);
        f.setItalic(font.italic);
        widget->setFont(f);
    }
    placed_.push_back(widget);
}

Label* MainWindow::label(QWidget* parent, const char* name, int left, int top, const QString& text,
                     const Font& font) {
    auto* l = place(new Label(*this, parent), name, left, top, 0, 0, font);
    l->setAutoSize(true);
    l->setCaption(text);
    return l;
}

QPushButton* MainWindow::button(QWidget* parent, const char* name, int left, int top, int width,
                            int height, const QString& text, const Font& font) {
    auto* b = place(new QPushButton(text, parent), name, left, top, width, height, font);
    b->setAutoDefault(false);
    return b;
}

void MainWindow::buildWindow() {
    const Font heading{"MS Sans Serif", 18};
    const Font sideButton{"Arial", 19, true, true};
    caseLabel_ = label(this, "caselabel", 110, 0, "case");
    dateLabel_ = label(this, "datelabel", 700, 0, "date");
    label(this, "Label18", 50, 30, "Feedlot Performance and Costs", heading);
    label(this, "Label19", 540, 30, "Purchasing, Selling and Interest", heading);
    label(this, "Label20", 540, 190, "Associated Costs", heading);

    buildInputRows();
    buildResults();

    const std::array<std::pair<void (MainWindow::*)(), const char*>, 5> sideHandlers{{
        {&MainWindow::onFilesClicked, "Files"},
        {&MainWindow::onPrintClicked, "Print"},
        {&MainWindow::onHelpClicked, "Help"},
        {&MainWindow::onExitClicked, "Exit"},
        {&MainWindow::onAboutClicked, "About"},
    }};
    const std::array<const char*, 5> sideNames{"Button1", "Button2", "HelpButton3", "Button4",
                                               "Button9"};
    const std::array<std::array<int, 4>, 5> sideBounds{{{920, 446, 101, 43},
                                                        {920, 512, 101, 41},
                                                        {920, 570, 101, 39},
                                                        {920, 626, 101, 39},
                                                        {920, 680, 97, 41}}};
    for (std::size_t k = 0; k < sideButtons_.size(); ++k) {
        const auto& b = sideBounds[k];
        sideButtons_[k] =
            button(this, sideNames[k], b[0], b[1], b[2], b[3], sideHandlers[k].second, sideButton);
        const auto handler = sideHandlers[k].first;
        connect(sideButtons_[k], &QPushButton::clicked, this,
                [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    }

    messageMemo_ = place(new Memo(this), "wrongMemo", 34, 426, 851, 291);
    messageMemo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageMemo_->hide();
    messageOk_ = button(this, "Button3", 728, 676, 91, 31, "OK");
    messageOk_->hide();
    connect(messageOk_, &QPushButton::clicked, this,
            [this] { dispatch([this] { onMessageOkClicked(); }); });

    buildFilesPanel();
    buildTitlePanel();

    exitBox_ = place(new QGroupBox("Exit?", this), "ExitGroupBox", 282, 368, 369, 201);
    fillBackground(exitBox_, Qt::white);
    label(exitBox_, "Label31", 48, 48, "Are you sure you want to Exit?", {"Arial", 19});
    auto* yes = button(exitBox_, "Button6", 64, 104, 105, 65, "Yes");
    auto* no = button(exitBox_, "Button7", 192, 104, 105, 65, "No");
    connect(yes, &QPushButton::clicked, this, [this] { dispatch([this] { confirmExit(); }); });
    connect(no, &QPushButton::clicked, this, [this] { dispatch([this] { cancelExit(); }); });
    exitBox_->hide();

    bindHelpLabels();
    setStackingAndFocus();
}

void MainWindow::buildInputRows() {
    for (const RowPlace& row : kRows) {
        const int i = static_cast<int>(row.id);
        const InputDef& s = inputTable()[i];
        const int column = row.right ? 560 : 70;
        auto* box = place(new EditBox(*this, this), row.editName, column, row.top, 61, 30);
        auto* spin = place(new Spinner(*this, this), row.spinnerName, column + 60, row.top, 31, 31);
        spin->setRange(s.minPos, s.maxPos);
        spin->setSingleStep(s.smallStep);
        spin->setPageStep(s.largeStep);
        spin->setValue(s.designPos);
        box->onChange = [this, i] { editChange(i); };
        spin->onChange = [this, i] { spinnerChange(i); };
        edits_[i] = box;
        spinners_[i] = spin;
        label(this, row.labelName, column + 100, row.top + 10, qs(s.caption));
    }
    findChild<Label*>("Label1")->setToolTip("Feedlot ration charge is the cost of the ration ");
}

void MainWindow::buildResults() {
    resultsBox_ = place(new QGroupBox("Cost-Return Projections", this), "GroupBox1", 50, 430, 861,
                       321, {"Arial", 19});
    fillBackground(resultsBox_, menuColor());
    const Font headingFont{"Arial", 19};
    label(resultsBox_, "Label51", 10, 50, "Variable Costs  ($ per head)", headingFont);
    label(resultsBox_, "Label52", 430, 50, "Returns  ($ per head)", headingFont);
    label(resultsBox_, "Label49", 10, 230, "Cost  of Gain  ($ per CWT)", headingFont);
    label(resultsBox_, "Label50", 430, 230, "Break-Even Prices  ($ per CWT)", headingFont);

    for (const ResultPlace& row : kResultRows) {
        const int k = static_cast<int>(row.id);
        const OutputDef& o = outputTable()[k];
        const bool total = row.id == OutputId::TVC || row.id == OutputId::GretMV;
        const Font valueFont = total ? Font{"MS Sans Serif", 18, true} : Font{"Arial", 19};
        auto* value = place(new Label(*this, resultsBox_), row.valueName, row.right ? 519 : 99,
                            row.top, 0, 0, valueFont);
        value->setAutoSize(true);
        value->setRightAligned(true);
        value->setCaption("_________");
        fillBackground(value, row.id == OutputId::noDays ? menuColor() : btnFace());
        values_[k] = value;
        const int captionTop = row.id == OutputId::noDays ? 21 : row.top;
        label(resultsBox_, row.captionName, row.right ? 530 : 110, captionTop, qs(o.caption),
              {"Arial", 16, false, total});
    }
}

void MainWindow::buildTitlePanel() {
    titlePanel_ = place(new QFrame(this), "openPanel", 0, 0, 1021, 743);
    titlePanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fillBackground(titlePanel_, btnFace());
    const TitlePanelTexts& t = titlePanelTexts();
    auto* name = label(titlePanel_, "Label23", 366, 16, "Varelto", {"Arial", 51, true, true});
    QPalette navy = name->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    name->setPalette(navy);
    label(titlePanel_, "Label25", 130, 104, qs(t.subtitle), {"Arial", 26, true});
    label(titlePanel_, "Label27", 194, 208, qs(t.authors), {"Arial", 30, true});
    label(titlePanel_, "Label33", 230, 322, qs(t.institution1), {"Arial", 23});
    label(titlePanel_, "Label35", 260, 370, qs(t.institution2), {"Arial", 23});
    label(titlePanel_, "Label29", 316, 418, qs(t.institution3), {"Arial", 23});
    auto* ok = button(titlePanel_, "Button5", 360, 476, 185, 91, "OK", {"Times New Roman", 51});
    connect(ok, &QPushButton::clicked, this, [this] { dispatch([this] { onTitleOkClicked(); }); });
    label(titlePanel_, "Label39", 392, 584, qs(t.publicationCode));
    label(titlePanel_, "Label37", 410, 644, qs(t.yearNotice), {"Arial", 26});
    label(titlePanel_, "Label41", 912, 0, qs(t.buildTag));
    reportMemo_ = place(new Memo(titlePanel_), "Memo1", 744, 424, 145, 145);
    reportMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportMemo_->hide();
}

void MainWindow::setStackingAndFocus() {
    for (Spinner* s : spinners_)
        s->raise();
    for (EditBox* e : edits_)
        e->raise();
    resultsBox_->raise();
    for (QPushButton* b : sideButtons_)
        b->raise();
    messageMemo_->raise();
    filesPanel_->raise();
    messageOk_->raise();
    titlePanel_->raise();
    exitBox_->raise();
    // Captions and headings placed on the window lie beneath every box.
    for (QObject* child : children())
        if (auto* l = qobject_cast<QLabel*>(child)) l->lower();

    QWidget* previous = nullptr;
    for (const char* name : kFocusOrder) {
        auto* w = findChild<QWidget*>(name);
        if (previous && w) setTabOrder(previous, w);
        if (w) previous = w;
    }
}

void MainWindow::scaleToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    // The frame is not known before the window is shown: take the style's title bar and edges.
    const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int frameHeight =
        style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2 * edge;
    const int frameWidth = 2 * edge;
    const int m = scaleFactor(area.height(), height() + frameHeight);
    scaleBy(m, 105);
    resize(area.width() - frameWidth, area.height() - frameHeight);
    move(area.topLeft()); // restored: the screen's size, centred on it
}

void MainWindow::scaleBy(int num, int den) {
    const auto scaleFont = [num, den](QWidget* w) {
        if (!w->testAttribute(Qt::WA_SetFont)) return;
        QFont f = w->font();
        if (f.pixelSize() <= 0) return;
        f.setPixelSize(std::max(1, mulDiv(f.pixelSize(), num, den)));
        w->setFont(f);
    };
    scaleFont(this);
    for (QWidget* w : placed_) {
        scaleFont(w);
        const QRect g = w->geometry();
        const DesignRect s = scaleRect({g.x(), g.y(), g.width(), g.height()}, num, den);
        w->setGeometry(s.left, s.top, s.width, s.height);
    }
    for (QWidget* w : placed_)
        if (auto* l = dynamic_cast<Label*>(w)) l->fit();
    resize(mulDiv(width(), num, den), mulDiv(height(), num, den));
}

void MainWindow::showMessage(const QStringList& lines) {
    messageMemo_->setLines(lines);
    messageMemo_->show();
    messageOk_->show();
}

void MainWindow::hideMessage() {
    messageMemo_->hide();
    messageOk_->hide();
}

void MainWindow::onTitleOkClicked() {
    titlePanel_->hide();
    const NamedCase start = defaultCase();
    caseLabel_->setCaption(qs(start.name));
    for (int i = 0; i < kInputCount; ++i)
        applyPosition(static_cast<InputId>(i), start.inputs.positions[i]);
    calcUpdate();
}

void MainWindow::onMessageOkClicked() {
    hideMessage();
}
void MainWindow::onExitClicked() {
    exitBox_->show();
}
void MainWindow::confirmExit() {
    close();
}
void MainWindow::cancelExit() {
    exitBox_->hide();
}

} // namespace varelto
