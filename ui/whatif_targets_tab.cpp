// The Targets tab: the limit prices that reach a target, and the pen's totals.

#include "ui/whatif_targets_tab.h"

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/target_text.h"
#include "ui/input_units.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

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

TargetsTab::TargetsTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                       std::function<void()> changed, QWidget* parent)
    : QWidget(parent), fmt_(fmt), settings_(settings), dispatcher_(dispatcher),
      changed_(std::move(changed)) {
    setObjectName("TargetsPage");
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

    auto* layout = new QVBoxLayout(this);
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
}

// The head count as typed: digits, grouped or not by the locale's separator ("1,000" or
// "1000" in US English); nothing when it is not a whole number from 1 to kMaxHead.
std::optional<std::int32_t> TargetsTab::headCount() const {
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

std::string TargetsTab::formatNumberText(double value) const {
    // A plain number in the locale's decimal separator: "100", "12,5".
    return NumberText(fmt_.decimalSeparator).significant(value, 15);
}

void TargetsTab::targetsChanged() {
    if (settings_) {
        if (const auto head = headCount()) settings_->setValue(kHeadKey, *head);
        settings_->setValue(kModeKey, targetMode_->currentData().toString());
        const auto equity = readAmount(equity_->text().toStdString(), fmt_, AmountKind::number);
        if (equity && *equity > 0.0 && *equity <= 100.0) settings_->setValue(kEquityKey, *equity);
    }
    dispatcher_.dispatch(changed_);
}

void TargetsTab::refresh(const BudgetInputs& inputs) {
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
