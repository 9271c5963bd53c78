// The window's layout, start-up scaling, dispatch point, message area and exit box.

#include "ui/main_window.h"

#include "report/report_page.h"
#include "ui/errors.h"
#include "ui/help_texts.h"
#include "ui/scaling.h"
#include "ui/whatif_pane.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QListView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

namespace varelto {

namespace {

// One stop of the tab order: a named control, or an input's box or spinner.
struct FocusStop {
    Control control = Control::inputRows;
    InputId input = InputId::rationCharge;
    InputPart part = InputPart::edit;
};
constexpr FocusStop box(InputId id) {
    return {Control::inputRows, id, InputPart::edit};
}
constexpr FocusStop arrows(InputId id) {
    return {Control::inputRows, id, InputPart::spinner};
}
constexpr FocusStop at(Control control) {
    return {control};
}

// Tab order; hidden controls are skipped by Qt itself.
constexpr std::array kFocusOrder{
    box(InputId::rationCharge),      arrows(InputId::rationCharge),
    box(InputId::feedConversion),    box(InputId::dailyGain),
    box(InputId::dailyYardage),      box(InputId::processingCharge),
    box(InputId::pregCheck),         box(InputId::veterinary),
    box(InputId::haulToFeedlot),     box(InputId::miscellaneous),
    arrows(InputId::feedConversion), arrows(InputId::dailyGain),
    arrows(InputId::dailyYardage),   arrows(InputId::processingCharge),
    arrows(InputId::pregCheck),      arrows(InputId::veterinary),
    arrows(InputId::haulToFeedlot),  arrows(InputId::miscellaneous),
    box(InputId::beginWeight),       box(InputId::endWeight),
    box(InputId::purchasePrice),     box(InputId::sellingPrice),
    box(InputId::deathLoss),         box(InputId::shrink),
    arrows(InputId::interestRate),   arrows(InputId::beginWeight),
    arrows(InputId::endWeight),      arrows(InputId::purchasePrice),
    arrows(InputId::sellingPrice),   arrows(InputId::deathLoss),
    arrows(InputId::shrink),         at(Control::filesButton),
    at(Control::printButton),        at(Control::helpButton),
    at(Control::exitButton),         at(Control::messageArea),
    box(InputId::interestRate),      arrows(InputId::haulToSlaughter),
    box(InputId::haulToSlaughter),   at(Control::filesPanel),
    at(Control::messageOkButton),    at(Control::titleOkButton),
    at(Control::exitYesButton),      at(Control::exitNoButton),
    at(Control::aboutButton),
};

// The heading a result stands under in the results box: the nearest one above it in its column.
const ControlRow& headingOver(const ControlRow& result) {
    const ControlRow* best = nullptr;
    for (Control heading : {Control::variableCostsHeading, Control::returnsHeading,
                            Control::costOfGainHeading, Control::breakEvenHeading}) {
        const ControlRow& h = row(heading);
        if (h.top > result.top || h.left > result.left) continue;
        if (!best || h.top > best->top || (h.top == best->top && h.left > best->left)) best = &h;
    }
    return best ? *best : row(Control::resultsBox);
}

} // namespace

MainWindow::MainWindow(const LocaleFormat& fmt, WindowServices services, QWidget* parent)
    : QWidget(parent), fmt_(fmt), services_(std::move(services)),
      caseFile_(services_.caseFile, CaseFileAccess::createIfMissing, caseFileWait()) {
    const ControlRow& self = row(Control::form);
    setObjectName(self.name);
    setWindowTitle(self.caption);
    setFont(designFont(self.font));
    fillBackground(this, btnFace());
    resize(self.width, self.height);
    named_[static_cast<int>(Control::form)] = this;

    buildWindow();

    whatIf_ = new WhatIfPane(fmt_, services_.settings, *this, services_.caseFile,
                             services_.chooseExportFile, services_.chooseImportFile, this);
    whatIf_->openCase = [this](const std::string& name) { openCaseNamed(name); };
    whatIf_->showHelp = [this](const QString& text) { onHelpLabelClicked(text); };
    whatIf_->attach(this, titlePanel_, resultsBox_);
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
    services_.showError(*this, errorBoxText(message));
}

QFont MainWindow::designFont(const Font& font) {
    QFont f(installedFamily(font.family));
    f.setPixelSize(font.pixels);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

void MainWindow::placeWidget(QWidget* widget, const ControlRow& r) {
    widget->setObjectName(r.name);
    widget->setGeometry(r.left, r.top, r.width, r.height);
    if (r.font.family) widget->setFont(designFont(r.font));
    placed_.push_back(widget);
    if (r.id != Control::inputRows) named_[static_cast<int>(r.id)] = widget;
}

QWidget* MainWindow::widget(Control control) const {
    return named_[static_cast<int>(control)];
}

Label* MainWindow::label(const ControlRow& r, const QString& text) {
    auto* l = place(new Label(*this, widget(r.parent)), r);
    l->setAutoSize(true);
    l->setRightAligned(r.kind == Kind::value);
    l->setCaption(r.caption ? QString(r.caption) : text);
    return l;
}

QPushButton* MainWindow::button(Control control, void (MainWindow::*handler)()) {
    const ControlRow& r = row(control);
    auto* b = place(new QPushButton(r.caption, widget(r.parent)), r);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    return b;
}

void MainWindow::buildWindow() {
    caseLabel_ = label(row(Control::caseLabel));
    dateLabel_ = label(row(Control::dateLabel));
    for (Control heading :
         {Control::performanceHeading, Control::purchasingHeading, Control::associatedHeading})
        label(row(heading));

    buildInputRows();
    buildResults();

    sideButtons_ = {button(Control::filesButton, &MainWindow::onFilesClicked),
                    button(Control::printButton, &MainWindow::onPrintClicked),
                    button(Control::helpButton, &MainWindow::onHelpClicked),
                    button(Control::exitButton, &MainWindow::onExitClicked),
                    button(Control::aboutButton, &MainWindow::onAboutClicked)};

    messageMemo_ = place(new Memo(this), row(Control::messageArea));
    messageMemo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageMemo_->hide();
    messageOk_ = button(Control::messageOkButton, &MainWindow::onMessageOkClicked);
    messageOk_->hide();

    buildFilesPanel();
    buildTitlePanel();

    const ControlRow& exit = row(Control::exitBox);
    exitBox_ = place(new QGroupBox(exit.caption, this), exit);
    fillBackground(exitBox_, Qt::white);
    label(row(Control::exitQuestion));
    button(Control::exitYesButton, &MainWindow::confirmExit);
    button(Control::exitNoButton, &MainWindow::cancelExit);
    exitBox_->hide();

    bindHelpLabels();
    setStackingAndFocus();
    // While the title panel shows, the keyboard reaches only its OK.
    enableCovered(false);
    widget(Control::titleOkButton)->setFocus();
}

void MainWindow::enableCovered(bool on) {
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != titlePanel_ && w != exitBox_) w->setEnabled(on);
    }
}

void MainWindow::buildInputRows() {
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        const InputDef& s = inputTable()[i];
        auto* box = place(new EditBox(*this, this), inputRow(id, InputPart::edit));
        auto* spin = place(new Spinner(*this, this), inputRow(id, InputPart::spinner));
        spin->setRange(s.minPos, s.maxPos);
        spin->setSingleStep(s.arrowStep);
        spin->setPageStep(s.trackStep);
        spin->setValue(s.designPos);
        box->onChange = [this, i] { editChange(i); };
        spin->onChange = [this, i] { spinnerChange(i); };
        edits_[i] = box;
        spinners_[i] = spin;
        captions_[i] = label(inputRow(id, InputPart::caption), qs(s.caption));
        // A screen reader names the box by its caption and the spinner as the box's adjuster.
        const QString spoken = qs(s.caption).simplified();
        box->setAccessibleName(spoken);
        captions_[i]->setBuddy(box);
        spin->setAccessibleName(spoken + QStringLiteral(", adjust"));
        spin->scale = s.scale;
        spin->positionText = [this, &s](int position) {
            return qs(displayText(s, position, fmt_));
        };
    }
    captions_[0]->setToolTip("Feedlot ration charge is the cost of the ration ");
}

void MainWindow::buildResults() {
    const ControlRow& box = row(Control::resultsBox);
    resultsBox_ = place(new QGroupBox(box.caption, this), box);
    fillBackground(resultsBox_, menuColor());
    for (Control heading : {Control::variableCostsHeading, Control::returnsHeading,
                            Control::costOfGainHeading, Control::breakEvenHeading})
        label(row(heading));

    for (int k = 0; k < kOutputCount; ++k) {
        const auto id = static_cast<OutputId>(k);
        auto* value = label(resultRow(id, ResultPart::value));
        fillBackground(value, id == OutputId::daysOnFeed ? menuColor() : btnFace());
        values_[k] = value;
        resultCaptions_[k] =
            label(resultRow(id, ResultPart::caption), qs(outputTable()[k].caption));
        // Read as "Gross Returns Minus Costs, $16.23", with its heading as the description.
        resultCaptions_[k]->setBuddy(value);
        value->setSpokenCaption(resultCaptions_[k]->text().simplified());
        const ControlRow& captionRow = resultRow(id, ResultPart::caption);
        value->setAccessibleDescription(QString(headingOver(captionRow).caption).simplified());
    }
}

void MainWindow::buildTitlePanel() {
    titlePanel_ = place(new QFrame(this), row(Control::titlePanel));
    titlePanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fillBackground(titlePanel_, btnFace());
    const TitlePanelTexts& t = titlePanelTexts();
    auto* name = label(row(Control::titleName));
    QPalette navy = name->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    name->setPalette(navy);
    label(row(Control::titleSubtitle), qs(t.subtitle));
    label(row(Control::titleAuthors), qs(t.authors));
    label(row(Control::titleInstitution1), qs(t.institution1));
    label(row(Control::titleInstitution2), qs(t.institution2));
    label(row(Control::titleInstitution3), qs(t.institution3));
    auto* ok = button(Control::titleOkButton, &MainWindow::onTitleOkClicked);
    ok->setAutoDefault(true); // Enter presses it, as Space does
    label(row(Control::titlePublicationCode), qs(t.publicationCode));
    label(row(Control::titleYearNotice), qs(t.yearNotice));
    label(row(Control::titleBuildTag), qs(t.buildTag));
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
    for (const FocusStop& stop : kFocusOrder) {
        QWidget* w = stop.control != Control::inputRows ? widget(stop.control)
                     : stop.part == InputPart::edit     ? static_cast<QWidget*>(edit(stop.input))
                                                        : spinner(stop.input);
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

void MainWindow::scaleToScreen() {
    fitTo(QGuiApplication::primaryScreen()->geometry());
}

void MainWindow::fitTo(const QRect& area) {
    // The frame is not known before the window is shown: take the style's title bar and edges.
    const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int frameHeight =
        style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2 * edge;
    const int frameWidth = 2 * edge;
    const int m = scaleFactor(area.height(), height() + frameHeight);
    scaleBy(m, kScaleDenominator);
    resize(area.width() - frameWidth, area.height() - frameHeight);
    move(area.topLeft()); // restored: the screen's size, centred on it
    whatIf_->setFormWidth(titlePanel_->geometry().right() + 1);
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
    fitMessage();
}

void MainWindow::fitMessage() {
    messageMemo_->endAbove(messageOk_->y() - messageMemo_->y());
}

void MainWindow::hideMessage() {
    messageMemo_->hide();
    messageOk_->hide();
}

void MainWindow::onTitleOkClicked() {
    enableCovered(true);
    titlePanel_->hide();
    const NamedCase start = defaultCase();
    caseLabel_->setCaption(qs(start.name));
    for (int i = 0; i < kInputCount; ++i)
        applyPosition(static_cast<InputId>(i), start.inputs.positions[i]);
    calcUpdate();
    edit(InputId::rationCharge)->setFocus(Qt::TabFocusReason);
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
