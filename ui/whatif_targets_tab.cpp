// The Targets tab: the limit prices that reach a target, the pen's totals and the returns on
// the money.

#include "ui/whatif_targets_tab.h"

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "screen/whatif_targets.h"
#include "ui/input_units.h"
#include "ui/net_return_colours.h"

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

// Builds a form of four fields and the labels that show what follows from them, restores three of
// the fields from the settings and fills the labels for a case. An edit runs targetsChanged, which
// stores the values that are valid and passes changed_ to the dispatcher. The figures themselves
// are worked out in refresh, which hands the raw field texts and the case to targetsView and
// copies the resulting view into the labels. The constructor restores the fields before it
// connects their signals; otherwise the restoring itself would write settings and dispatch
// changed_.
constexpr const char* kHeadKey = "whatIf/headCount";
constexpr const char* kModeKey = "whatIf/targetMode";
constexpr const char* kEquityKey = "whatIf/equityPercent";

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
    // The label is what the user sees; the item's data is the mode's name, which the settings
    // store and refresh passes on, so a label can be reworded without losing a stored choice.
    for (const TargetModeChoice& m : kTargetModeChoices)
        targetMode_->addItem(qs(m.label), qs(targetModeName(m.mode)));
    headCount_ = new QLineEdit;
    headCount_->setObjectName("HeadCount");
    equity_ = new QLineEdit;
    equity_->setObjectName("EquityShare");

    // Remembered between runs: the head count, the kind of target and the equity share.
    int head = kDefaultPenHead;
    QString mode = qs(targetModeName(TargetMode::perHead));
    double equity = 100.0;
    if (settings_) {
        // What makes no sense (edited by hand, another version) leaves the default.
        bool ok = false;
        const int storedHead = settings_->value(kHeadKey, kDefaultPenHead).toInt(&ok);
        // toInt clears ok for text that is no number, and the range test drops the rest: a stored
        // 0 or a count above kMaxHead leaves the default in place.
        if (ok && storedHead >= 1 && storedHead <= kMaxHead) head = storedHead;
        const QString storedMode = settings_->value(kModeKey, mode).toString();
        if (findTargetMode(storedMode.toStdString())) mode = storedMode;
        const double storedEquity = settings_->value(kEquityKey, equity).toDouble(&ok);
        // Zero is refused and 100 accepted. A stored NaN fails both comparisons, so it leaves 100
        // as well.
        if (ok && storedEquity > 0.0 && storedEquity <= 100.0) equity = storedEquity;
    }
    headCount_->setText(qs(formatDays(head, fmt_, Padding::none)));
    // findData gives -1 for a name that is not in the list; the first kind of target is chosen
    // then, instead of an empty box.
    targetMode_->setCurrentIndex(std::max(0, targetMode_->findData(mode)));
    equity_->setText(qs(formatNumberText(equity)));

    // The caption serves twice: addRow makes it the field's label and buddy, and a screen reader
    // gets it as the field's name.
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
    targetProblem_->setStyleSheet(problemStyle());

    auto* limits = new QGridLayout;
    limits->addWidget(new QLabel("<b>Limit prices for the target</b>"), 0, 0, 1, 2);
    // Row 0 holds the heading, so limit k sits in row k + 1. kLimitInputs must not be longer than
    // limitTexts_, and refresh takes the view's limits in this same order.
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
    // The loop runs over the labels, so kPenTotalNames needs at least as many entries as
    // penTexts_, in the order of the view's pen figures.
    for (std::size_t k = 0; k < penTexts_.size(); ++k) {
        penTexts_[k] = new QLabel;
        penTexts_[k]->setObjectName(QString("Pen_%1").arg(k));
        penTexts_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* caption = new QLabel(qs(kPenTotalNames[k].caption));
        caption->setBuddy(penTexts_[k]);
        pen->addWidget(caption, static_cast<int>(k) + 1, 0);
        pen->addWidget(penTexts_[k], static_cast<int>(k) + 1, 1);
    }

    // The returns: a row each, a column for each span of time.
    auto* returns = new QGridLayout;
    for (std::size_t c = 0; c < kMoneyReturnSpans.size(); ++c) {
        auto* span = new QLabel(qs(kMoneyReturnSpans[c]));
        span->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        span->setWordWrap(true);
        returns->addWidget(span, 0, static_cast<int>(c) + 1);
    }
    for (std::size_t r = 0; r < returnTexts_.size(); ++r) {
        // The caption stays empty here because the rows to show depend on the view; refresh sets
        // the text and hides a row the view does not have.
        returnCaptions_[r] = new QLabel;
        returns->addWidget(returnCaptions_[r], static_cast<int>(r) + 1, 0);
        for (std::size_t c = 0; c < kMoneyReturnSpans.size(); ++c) {
            QLabel* text = new QLabel;
            text->setObjectName(QString("Return_%1_%2").arg(r).arg(c));
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            returns->addWidget(text, static_cast<int>(r) + 1, static_cast<int>(c) + 1);
            returnTexts_[r][c] = text;
        }
    }
    returns->setColumnStretch(0, 1);

    // The form and the grids have no parent until they are added here; that hands their widgets to
    // this page, which deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(targetProblem_);
    layout->addLayout(limits);
    layout->addWidget(interestNote_);
    layout->addLayout(pen);
    layout->addLayout(returns);
    layout->addStretch(1);

    connect(targetAmount_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
    connect(equity_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
    connect(targetMode_, &QComboBox::currentIndexChanged, this, [this] { targetsChanged(); });
    connect(headCount_, &QLineEdit::textChanged, this, [this] { targetsChanged(); });
}

// Empty when the text does not read as a head count, which lets targetsChanged keep the last good
// value.
std::optional<std::int32_t> TargetsTab::headCount() const {
    return readHeadCount(headCount_->text().toStdString(), fmt_);
}

std::string TargetsTab::formatNumberText(double value) const {
    // A plain number in the locale's decimal separator: "100", "12,5".
    return NumberText(fmt_.decimalSeparator).significant(value, 15);
}

// Runs at each keystroke, and stores a head count or share just when it is valid. Typing an equity
// share of 150 stores 1, then 15, and the last step is refused, so 15 stays remembered. The target
// amount is not stored.
void TargetsTab::targetsChanged() {
    if (settings_) {
        if (const auto head = headCount()) settings_->setValue(kHeadKey, *head);
        settings_->setValue(kModeKey, targetMode_->currentData().toString());
        const auto equity = readAmount(equity_->text().toStdString(), fmt_, AmountKind::number);
        if (equity && *equity > 0.0 && *equity <= 100.0) settings_->setValue(kEquityKey, *equity);
    }
    // Dispatched for invalid text too, so that the next refresh can replace the problems shown.
    dispatcher_.dispatch(changed_);
}

void TargetsTab::refresh(const BudgetInputs& inputs) {
    const TargetsView view = targetsView(
        inputs,
        {targetMode_->currentData().toString().toStdString(), targetAmount_->text().toStdString(),
         headCount_->text().toStdString(), equity_->text().toStdString()},
        fmt_, ranges_);
    // An empty figure shows as a dash, so that its row does not look unfilled.
    const auto shown = [](const std::string& text) {
        return text.empty() ? QStringLiteral("\u2014") : qs(text);
    };
    // The tags make the label read its text as HTML, so the heading is escaped first: a "<" in it
    // must not start a tag.
    penHeading_->setText("<b>" + qs(view.penHeading).toHtmlEscaped() + "</b>");
    for (std::size_t k = 0; k < penTexts_.size(); ++k)
        penTexts_[k]->setText(shown(view.pen[k].text));
    equity_->setEnabled(view.equityUsed);
    for (std::size_t r = 0; r < returnTexts_.size(); ++r) {
        // The view may have fewer return rows than there are labels. Such a row is hidden and its
        // old texts stay, so visibility must be set at each refresh.
        const bool shownRow = r < view.returns.size();
        returnCaptions_[r]->setVisible(shownRow);
        if (shownRow) returnCaptions_[r]->setText(qs(view.returns[r].caption));
        for (std::size_t c = 0; c < kMoneyReturnSpans.size(); ++c) {
            QLabel* text = returnTexts_[r][c];
            text->setVisible(shownRow);
            if (!shownRow) continue;
            text->setText(qs(view.returns[r].texts[c]));
            text->setAccessibleName(qs(view.returns[r].caption) + ", " + qs(kMoneyReturnSpans[c]) +
                                    ", " + text->text());
        }
    }

    QStringList problems;
    for (const std::string& problem : view.problems)
        problems << qs(problem);
    targetProblem_->setText(problems.join('\n'));
    targetProblem_->setVisible(!problems.isEmpty());
    for (std::size_t k = 0; k < limitTexts_.size(); ++k)
        limitTexts_[k]->setText(shown(view.limits[k].cell));
    interestNote_->setText(qs(view.interest));
    // Each figure is read with what it is.
    for (std::size_t k = 0; k < limitTexts_.size(); ++k)
        limitTexts_[k]->setAccessibleName(qs(view.limits[k].name) + ", " + limitTexts_[k]->text());
    for (std::size_t k = 0; k < penTexts_.size(); ++k)
        penTexts_[k]->setAccessibleName(qs(view.pen[k].caption) + ", " + penTexts_[k]->text());
}

} // namespace varelto
