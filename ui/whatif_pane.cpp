// The what-if pane: its place beside the form or as a window of its own, F9, and the Targets
// tab. The other tabs are in whatif_views.cpp and whatif_cases.cpp.

#include "ui/whatif_pane.h"

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/target_text.h"
#include "ui/help_texts.h"
#include "ui/input_units.h"
#include "ui/whatif_chart.h"
#include "ui/whatif_risk_tab.h"
#include "ui/window_place.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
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
    tabs_->addTab(risk_ = new RiskTab(fmt_, settings_, dispatcher_), "Risk");
    // Every tab stays in view, however narrow the pane: titles shorten ("Sensiti...") rather than
    // hide behind scroll arrows, and say themselves whole in their tooltips.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideRight);
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabToolTip(i, tabs_->tabText(i));
    // "?" leaves the five tabs room to show whole beside the form on a 1366-pixel screen.
    auto* help = new QPushButton("?", tabs_);
    help->setObjectName("WhatIfHelp");
    help->setAccessibleName("Help on the what-if pane");
    help->setToolTip("Help on the what-if pane");
    help->setFixedWidth(help->fontMetrics().horizontalAdvance("?") * 3 + 8);
    help->setAutoDefault(false);
    tabs_->setCornerWidget(help);
    connect(help, &QPushButton::clicked, this, [this] {
        dispatcher_.dispatch([this] {
            if (showHelp)
                showHelp(qs(whatIfHelpText(tabs_->currentIndex() == riskTab ? WhatIfHelp::risk
                                                                            : WhatIfHelp::pane)));
        });
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { refreshShownTab(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_);

    // The keys of a tabbed dialog, wherever the focus is in the pane.
    const auto key = [this](const QKeySequence& keys, void (WhatIfPane::*handler)(int), int by) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, handler, by] {
            dispatcher_.dispatch([this, handler, by] { (this->*handler)(by); });
        });
    };
    for (const QKeySequence& next :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        key(next, &WhatIfPane::stepTab, 1);
    for (const QKeySequence& previous :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        key(previous, &WhatIfPane::stepTab, -1);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this,
            [this] { dispatcher_.dispatch([this] { giveFocusBack(); }); });
    hide();
}

WhatIfPane::~WhatIfPane() = default;

QString WhatIfPane::money(double value) const {
    return qs(formatMoney(value, fmt_, Padding::none));
}

// --- place and visibility ---------------------------------------------------------------

void WhatIfPane::attach(QWidget* window, QWidget* titlePanel, QWidget* keepClear) {
    window_ = window;
    titlePanel_ = titlePanel;
    keepClear_ = keepClear;
    window_->installEventFilter(this);
    titlePanel_->installEventFilter(this);
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), window_);
    f9->setContext(Qt::ApplicationShortcut);
    connect(f9, &QShortcut::activated, this,
            [this] { dispatcher_.dispatch([this] { toggle(); }); });
    // Whichever way the focus entered the pane (F9, Shift+Tab, a click), it goes back there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && now && isAncestorOf(now) && !isAncestorOf(old) && old != this &&
            old->window() == window_->window())
            focusOrigin_ = old;
    });
}

void WhatIfPane::takeFocus() {
    if (QWidget* origin = QApplication::focusWidget(); origin && !isAncestorOf(origin))
        focusOrigin_ = origin;
    if (!docked_) activateWindow();
    tabs_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void WhatIfPane::giveFocusBack() {
    if (!window_) return;
    window_->activateWindow();
    if (focusOrigin_ && focusOrigin_->isVisible() && focusOrigin_->isEnabled())
        focusOrigin_->setFocus(Qt::ShortcutFocusReason);
    else
        window_->setFocus(Qt::ShortcutFocusReason);
}

bool WhatIfPane::hasFocusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && isVisible() && (focus == this || isAncestorOf(focus));
}

void WhatIfPane::stepTab(int by) {
    const int count = tabs_->count();
    tabs_->setCurrentIndex((tabs_->currentIndex() + by + count) % count);
    tabs_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void WhatIfPane::setFormWidth(int width) {
    formWidth_ = width;
    place();
}

bool WhatIfPane::eventFilter(QObject* watched, QEvent* event) {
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
    if (watched == grid_ && event->type() == QEvent::Resize) fitGrid();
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
        if (!dock) placeOwnWindow();
        if (wasShown) updateVisibility();
    }
    if (docked_) setGeometry(formWidth_, 0, room, window_->height());
    updateVisibility();
}

void WhatIfPane::placeOwnWindow() {
    const QRect screen = window_->screen()->availableGeometry();
    // The frame is known once the window has been shown; before, the style's title bar and edges.
    QMargins frame(frameGeometry().left() - geometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) {
        const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        frame =
            QMargins(edge, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + edge,
                     edge, edge);
    }
    const QSize least = minimumSizeHint();
    const QSize wanted(std::max(least.width(), std::min(520, screen.width() / 2)),
                       std::max(least.height(), std::min(680, screen.height() - 80)));
    QRect clear;
    if (keepClear_) clear = QRect(keepClear_->mapToGlobal(QPoint(0, 0)), keepClear_->size());
    setGeometry(placeClear(screen, wanted, frame, clear));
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
    const bool focusWasInside = hasFocusInside();
    wanted_ = !wanted_;
    updateVisibility();
    if (wanted_)
        takeFocus();
    else if (focusWasInside)
        giveFocusBack();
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
    risk_->setCase(inputs);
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
    headCount_ = new QLineEdit;
    headCount_->setObjectName("HeadCount");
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
    headCount_->setText(qs(formatDays(head, fmt_, Padding::none)));
    targetMode_->setCurrentIndex(std::max(0, targetMode_->findData(mode)));
    equity_->setText(qs(formatNumberText(equity)));

    for (const auto& [caption, field] : {std::pair<const char*, QWidget*>{"Target", targetAmount_},
                                         {"Kind of target", targetMode_},
                                         {"Head in the pen", headCount_},
                                         {"Equity share, %", equity_}}) {
        form->addRow(caption, field);
        field->setAccessibleName(caption);
    }

    targetProblem_ = new QLabel;
    targetProblem_->setObjectName("TargetProblem");
    targetProblem_->setWordWrap(true);
    targetProblem_->setStyleSheet("color: #8a4204"); // 7:1 on the pane's grey

    auto* limits = new QGridLayout;
    limits->addWidget(new QLabel("<b>Limit prices for the target</b>"), 0, 0, 1, 2);
    for (std::size_t k = 0; k < kLimitInputs.size(); ++k) {
        auto* name = new QLabel(qs(shortCaption(inputDef(kLimitInputs[k]))));
        limitTexts_[k] = new QLabel;
        limitTexts_[k]->setObjectName(QString("Limit_%1").arg(qs(inputDef(kLimitInputs[k]).id)));
        limitTexts_[k]->setWordWrap(true);
        name->setBuddy(limitTexts_[k]);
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
        auto* caption = new QLabel(kPenCaptions[k]);
        caption->setBuddy(penTexts_[k]);
        pen->addWidget(caption, static_cast<int>(k) + 1, 0);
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
    connect(headCount_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
    return page;
}

// The head count as typed: digits, grouped or not by the locale's separator ("1,000" or
// "1000" in US English); nothing when it is not a whole number from 1 to kMaxHead.
std::optional<std::int32_t> WhatIfPane::headCount() const {
    const std::string text = headCount_->text().trimmed().toStdString();
    const std::string& separator = fmt_.thousandSeparator;
    std::int64_t value = 0;
    std::size_t digits = 0; // in the current group
    std::size_t groups = 0; // separators passed
    for (std::size_t k = 0; k < text.size();) {
        if (!separator.empty() && text.compare(k, separator.size(), separator) == 0) {
            // A separator follows one to three digits, then exactly three between separators.
            if (digits == 0 || digits > 3 || (groups > 0 && digits != 3)) return std::nullopt;
            ++groups;
            digits = 0;
            k += separator.size();
            continue;
        }
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        value = value * 10 + (text[k] - '0');
        if (value > kMaxHead) return std::nullopt;
        ++digits;
        ++k;
    }
    if (digits == 0 || (groups > 0 && digits != 3) || value < 1) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string WhatIfPane::formatNumberText(double value) const {
    // A plain number in the locale's decimal separator: "100", "12,5".
    return NumberText(fmt_.decimalSeparator).significant(value, 15);
}

void WhatIfPane::targetsChanged() {
    if (settings_) {
        if (const auto head = headCount()) settings_->setValue(kHeadKey, *head);
        settings_->setValue(kModeKey, targetMode_->currentData().toString());
        const auto equity = readAmount(equity_->text().toStdString(), fmt_, AmountKind::number);
        if (equity && *equity > 0.0 && *equity <= 100.0) settings_->setValue(kEquityKey, *equity);
    }
    dispatcher_.dispatch([this] { invalidate(); });
}

void WhatIfPane::refreshTargets() {
    const BudgetInputs& inputs = *inputs_;

    // Pen totals: the head count alone decides them; a count out of range is refused.
    const std::optional<std::int32_t> head = headCount();
    const PenTotals pen = penTotals(inputs, head.value_or(0), fmt_);
    penHeading_->setText(head ? QString("<b>For the whole pen, %1 head</b>")
                                    .arg(qs(formatDays(*head, fmt_, Padding::none)))
                              : QString("<b>For the whole pen</b>"));
    for (std::size_t k = 0; k < penTexts_.size(); ++k) {
        const auto& total = pen.totals[k];
        penTexts_[k]->setText(total ? qs(total->text) : QStringLiteral("\u2014"));
    }

    Target target;
    target.mode = *findTargetMode(targetMode_->currentData().toString().toStdString());
    equity_->setEnabled(target.mode == TargetMode::roe || target.mode == TargetMode::annualRoe);
    target.head = head.value_or(0);
    QStringList problems;
    if (!head) {
        QString message = qs(refusalMessage(TargetRefusal::headOutOfRange));
        message[0] = message[0].toUpper();
        problems << QString("'%1': %2.").arg(headCount_->text(), message);
    }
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
    // Each figure is read with what it is.
    for (std::size_t k = 0; k < kLimitInputs.size(); ++k)
        limitTexts_[k]->setAccessibleName(qs(shortCaption(inputDef(kLimitInputs[k]))) + ", " +
                                          limitTexts_[k]->text());
    for (std::size_t k = 0; k < penTexts_.size(); ++k)
        penTexts_[k]->setAccessibleName(QString(kPenCaptions[k]) + ", " + penTexts_[k]->text());
}

} // namespace varelto
