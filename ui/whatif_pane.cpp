// The what-if pane: its place beside the form or as a window of its own, F9, and the Targets
// tab. The other tabs are in whatif_views.cpp and whatif_cases.cpp.

#include "ui/whatif_pane.h"

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/target_text.h"
#include "ui/help_texts.h"
#include "ui/whatif_chart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace varelto {

namespace {

constexpr const char* kHeadKey = "whatIf/headCount";
constexpr const char* kModeKey = "whatIf/targetMode";
constexpr const char* kEquityKey = "whatIf/equityPercent";
constexpr int kDefaultHead = 100;

struct ModeChoice {
    TargetMode mode;
    const char* label;
};
constexpr std::array<ModeChoice, 5> kModes{{
    {TargetMode::perHead, "Net return per head, $"},
    {TargetMode::perDay, "Net return per head per day on feed, $"},
    {TargetMode::pen, "Net return for the whole pen, $"},
    {TargetMode::roe, "Return on the equity put in, %"},
    {TargetMode::annualRoe, "Return on the equity put in, % a year"},
}};

constexpr std::array<const char*, 5> kPenCaptions{"Total variable costs", "Purchase cost",
                                                  "Gross returns", "Net return", "Capital tied up"};

} // namespace

WhatIfPane::WhatIfPane(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                       std::string casePath, FileChooser chooseExportFile,
                       FileChooser chooseImportFile, QWidget* parent)
    : QWidget(parent), fmt_(fmt), settings_(settings), dispatcher_(dispatcher),
      casePath_(std::move(casePath)), chooseExportFile_(std::move(chooseExportFile)),
      chooseImportFile_(std::move(chooseImportFile)) {
    setObjectName("WhatIfPane");
    setWindowTitle("Varelto what-if");
    // The pane keeps the desktop's font: the form's is scaled for its own layout.
    setFont(QApplication::font());
    setAutoFillBackground(true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("WhatIfTabs");
    tabs_->addTab(buildSensitivity(), "Sensitivity");
    tabs_->addTab(buildBreakEven(), "Break-even");
    tabs_->addTab(buildTargets(), "Targets");
    tabs_->addTab(buildCases(), "Cases");
    auto* help = new QPushButton("Help", tabs_);
    help->setObjectName("WhatIfHelp");
    help->setAutoDefault(false);
    tabs_->setCornerWidget(help);
    connect(help, &QPushButton::clicked, this, [this] {
        dispatcher_.dispatch([this] {
            if (showHelp) showHelp(qs(whatIfHelpText()));
        });
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { refreshShownTab(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_);
    hide();
}

WhatIfPane::~WhatIfPane() = default;

QString WhatIfPane::money(double value) const {
    return qs(formatMoney(value, fmt_, Padding::none));
}

// --- place and visibility ---------------------------------------------------------------

void WhatIfPane::attach(QWidget* window, QWidget* titlePanel) {
    window_ = window;
    titlePanel_ = titlePanel;
    window_->installEventFilter(this);
    titlePanel_->installEventFilter(this);
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), window_);
    f9->setContext(Qt::ApplicationShortcut);
    connect(f9, &QShortcut::activated, this,
            [this] { dispatcher_.dispatch([this] { toggle(); }); });
}

void WhatIfPane::setFormWidth(int width) {
    formWidth_ = width;
    place();
}

bool WhatIfPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    if (watched == titlePanel_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateVisibility();
    return QWidget::eventFilter(watched, event);
}

void WhatIfPane::place() {
    if (!window_ || formWidth_ <= 0) return;
    const int room = window_->width() - formWidth_;
    const bool dock = room >= kDockMinWidth;
    if (dock != docked_ || !placedOnce_) {
        const bool wasShown = isVisible();
        setParent(window_, dock ? Qt::Widget : Qt::Window);
        // Beside the form it fills room nobody uses, so it shows at once; as a window it would
        // cover the form, so it waits for F9.
        if (!placedOnce_) wanted_ = dock;
        docked_ = dock;
        placedOnce_ = true;
        if (!dock) {
            const QRect screen = window_->screen()->availableGeometry();
            const int width = std::min(520, screen.width() / 2);
            setGeometry(screen.right() - width - 20, screen.top() + 40, width,
                        std::min(680, screen.height() - 80));
        }
        if (wasShown) updateVisibility();
    }
    if (docked_) setGeometry(formWidth_, 0, room, window_->height());
    updateVisibility();
}

void WhatIfPane::updateVisibility() {
    const bool titleShown = titlePanel_ && !titlePanel_->isHidden();
    const bool show = placedOnce_ && wanted_ && !titleShown;
    if (show == isVisible() && show != isHidden()) return;
    setVisible(show);
    if (show && !docked_) raise();
}

void WhatIfPane::toggle() {
    if (titlePanel_ && !titlePanel_->isHidden()) return;
    wanted_ = !wanted_;
    updateVisibility();
}

void WhatIfPane::closeEvent(QCloseEvent* event) {
    // The window's own close button is the same as F9.
    wanted_ = false;
    event->accept();
}

void WhatIfPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshShownTab();
}

// --- recomputation ------------------------------------------------------------------------

void WhatIfPane::setCase(const BudgetInputs& inputs) {
    if (inputs_ && *inputs_ == inputs) return; // a second run of the same recalculation
    inputs_ = inputs;
    stale_[sensitivityTab] = stale_[breakEvenTab] = stale_[targetsTab] = true;
    refreshShownTab();
}

void WhatIfPane::invalidate() {
    stale_[tabs_->currentIndex()] = true;
    refreshShownTab();
}

void WhatIfPane::refreshShownTab() {
    if (!isVisible() || !tabs_) return;
    const int tab = tabs_->currentIndex();
    if (!stale_[tab]) return;
    if (tab == casesTab) {
        refreshCases();
        return;
    }
    if (!inputs_) return;
    stale_[tab] = false;
    switch (tab) {
    case sensitivityTab:
        refreshSensitivity();
        break;
    case breakEvenTab:
        refreshBreakEven();
        break;
    case targetsTab:
        refreshTargets();
        break;
    default:
        break;
    }
}

// --- Targets --------------------------------------------------------------------------------

QWidget* WhatIfPane::buildTargets() {
    auto* page = new QWidget;
    page->setObjectName("TargetsPage");
    auto* form = new QFormLayout;

    targetAmount_ = new QLineEdit(qs(formatNumberText(0)));
    targetAmount_->setObjectName("TargetAmount");
    targetMode_ = new QComboBox;
    targetMode_->setObjectName("TargetMode");
    for (const ModeChoice& m : kModes)
        targetMode_->addItem(m.label, qs(targetModeName(m.mode)));
    headCount_ = new QSpinBox;
    headCount_->setObjectName("HeadCount");
    headCount_->setRange(1, kMaxHead);
    equity_ = new QLineEdit;
    equity_->setObjectName("EquityShare");

    // Remembered between runs: the head count, the kind of target and the equity share.
    int head = kDefaultHead;
    QString mode = qs(targetModeName(TargetMode::perHead));
    double equity = 100.0;
    if (settings_) {
        // What makes no sense (edited by hand, another version) leaves the default.
        bool ok = false;
        const int storedHead = settings_->value(kHeadKey, kDefaultHead).toInt(&ok);
        if (ok && storedHead >= 1 && storedHead <= kMaxHead) head = storedHead;
        const QString storedMode = settings_->value(kModeKey, mode).toString();
        if (findTargetMode(storedMode.toStdString())) mode = storedMode;
        const double storedEquity = settings_->value(kEquityKey, equity).toDouble(&ok);
        if (ok && storedEquity > 0.0 && storedEquity <= 100.0) equity = storedEquity;
    }
    headCount_->setValue(head);
    targetMode_->setCurrentIndex(std::max(0, targetMode_->findData(mode)));
    equity_->setText(qs(formatNumberText(equity)));

    form->addRow("Target", targetAmount_);
    form->addRow("Kind of target", targetMode_);
    form->addRow("Head in the pen", headCount_);
    form->addRow("Equity share, %", equity_);

    targetProblem_ = new QLabel;
    targetProblem_->setObjectName("TargetProblem");
    targetProblem_->setWordWrap(true);
    targetProblem_->setStyleSheet("color: #b35806");

    auto* limits = new QGridLayout;
    limits->addWidget(new QLabel("<b>Limit prices for the target</b>"), 0, 0, 1, 2);
    for (std::size_t k = 0; k < kLimitInputs.size(); ++k) {
        auto* name = new QLabel(qs(shortCaption(inputDef(kLimitInputs[k]))));
        limitTexts_[k] = new QLabel;
        limitTexts_[k]->setObjectName(QString("Limit_%1").arg(qs(inputDef(kLimitInputs[k]).id)));
        limitTexts_[k]->setWordWrap(true);
        limits->addWidget(name, static_cast<int>(k) + 1, 0);
        limits->addWidget(limitTexts_[k], static_cast<int>(k) + 1, 1);
    }
    limits->setColumnStretch(1, 1);
    interestNote_ = new QLabel;
    interestNote_->setObjectName("InterestNote");
    interestNote_->setWordWrap(true);

    auto* pen = new QGridLayout;
    penHeading_ = new QLabel;
    penHeading_->setObjectName("PenHeading");
    pen->addWidget(penHeading_, 0, 0, 1, 2);
    for (std::size_t k = 0; k < penTexts_.size(); ++k) {
        penTexts_[k] = new QLabel;
        penTexts_[k]->setObjectName(QString("Pen_%1").arg(k));
        penTexts_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pen->addWidget(new QLabel(kPenCaptions[k]), static_cast<int>(k) + 1, 0);
        pen->addWidget(penTexts_[k], static_cast<int>(k) + 1, 1);
    }

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(targetProblem_);
    layout->addLayout(limits);
    layout->addWidget(interestNote_);
    layout->addLayout(pen);
    layout->addStretch(1);

    connect(targetAmount_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
    connect(equity_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
    connect(targetMode_, &QComboBox::currentIndexChanged, this, [this] { targetsChanged(); });
    connect(headCount_, &QSpinBox::valueChanged, this, [this] { targetsChanged(); });
    return page;
}

std::string WhatIfPane::formatNumberText(double value) const {
    // A plain number in the locale's decimal separator: "100", "12,5".
    std::string text = QString::number(value, 'g', 15).toStdString();
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, fmt_.decimalSeparator);
    return text;
}

void WhatIfPane::targetsChanged() {
    if (settings_) {
        settings_->setValue(kHeadKey, headCount_->value());
        settings_->setValue(kModeKey, targetMode_->currentData().toString());
        const auto equity = readAmount(equity_->text().toStdString(), fmt_, AmountKind::number);
        if (equity && *equity > 0.0 && *equity <= 100.0) settings_->setValue(kEquityKey, *equity);
    }
    dispatcher_.dispatch([this] { invalidate(); });
}

void WhatIfPane::refreshTargets() {
    const BudgetInputs& inputs = *inputs_;

    // Pen totals: the head count alone decides them.
    const PenTotals pen = penTotals(inputs, headCount_->value(), fmt_);
    penHeading_->setText(QString("<b>For the whole pen, %1 head</b>").arg(headCount_->value()));
    for (std::size_t k = 0; k < penTexts_.size(); ++k) {
        const auto& total = pen.totals[k];
        penTexts_[k]->setText(total ? qs(total->text) : QStringLiteral("\u2014"));
    }

    Target target;
    target.mode = *findTargetMode(targetMode_->currentData().toString().toStdString());
    equity_->setEnabled(target.mode == TargetMode::roe || target.mode == TargetMode::annualRoe);
    target.head = headCount_->value();
    QStringList problems;
    const auto read = [&](QLineEdit* box, AmountKind kind, const char* what, double fallback) {
        const std::string text = box->text().trimmed().toStdString();
        if (text.empty()) return fallback;
        if (const auto amount = readAmount(text, fmt_, kind)) return *amount;
        problems << QString("'%1' is not a number: type the %2 as in %3")
                        .arg(box->text(), what, qs(formatNumberText(12.5)));
        return std::nan("");
    };
    target.amount = read(targetAmount_, AmountKind::money, "target", 0.0);
    if (equity_->isEnabled())
        target.equityPercent = read(equity_, AmountKind::number, "equity share", 100.0);

    Limits limits;
    if (problems.isEmpty()) {
        limits = limitPositions(inputs, target);
        if (limits.refusal != TargetRefusal::none) {
            QString message = qs(refusalMessage(limits.refusal));
            message[0] = message[0].toUpper();
            problems << message;
        }
    }
    targetProblem_->setText(problems.join('\n'));
    targetProblem_->setVisible(!problems.isEmpty());

    for (std::size_t k = 0; k < kLimitInputs.size(); ++k)
        limitTexts_[k]->setText(problems.isEmpty()
                                    ? qs(limitText(limits.limits[k], LimitWording::cell, fmt_))
                                    : QStringLiteral("\u2014"));
    interestNote_->setText(qs(interestNote(inputs, fmt_)));
}

} // namespace varelto
