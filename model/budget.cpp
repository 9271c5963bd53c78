/*
 * Computes a cattle feeding budget in one forward pass: the positions become doubles, and each
 * step writes its result through Steps into the BudgetValues that is returned. Later steps read
 * the local doubles of earlier ones, so their order is part of the calculation. The first zero
 * divisor records a failure and ends the pass, leaving what was set before it. computeBudget runs
 * the same pass, then adds texts for the results marked as computed.
 */
#include "model/budget.h"

#include "model/wide_sum.h"

namespace varelto {

namespace {

// clang-format off
constexpr std::array<OutputDef, kOutputCount> kOutputs = {{
    {"noDays", "Calculated number of days on feed", true},
    {"FRC", "Feedlot ration charge", false},
    {"FRCD", "Feedlot ration charge  ($ per day)", false},
    {"Yardage", "Yardage charge", false},
    {"intcalc", "Interest charge", false},
    {"TVC", "Total Costs", false},
    {"feedcostGain", "Feed costs", false},
    {"TCGain", "Total costs", false},
    {"saleval", "Value at sale", false},
    {"purchCost", "Purchase cost", false},
    {"deathLoss", "Death loss", false},
    {"Gret", "Gross returns", false},
    {"GretMV", "Gross Returns Minus Costs", false},
    {"BESell", "Selling price", false},
    {"BEpurch", "Purchasing price", false},
}};
// clang-format on

// Fills one result at a time, in step order, and stops at the first failing division.
class Steps {
  public:
    explicit Steps(BudgetValues& out) : out_(out) {}

    bool failed() const { return out_.failure.has_value(); }

    // The flag tells a result that is zero from one that was not set: values start at 0.0, so
    // readers must look at computed.
    void set(OutputId id, double value) {
        const auto i = static_cast<std::size_t>(id);
        out_.values[i] = value;
        out_.computed[i] = true;
    }

    // dividend / divisor, or a failure at this step when the divisor is zero: 0/0 is an
    // invalid operation, anything else over zero a division by zero.
    bool divide(OutputId id, double dividend, double divisor, double& quotient) {
        // Divides but does not store: the break-evens are scaled first. On failure quotient keeps
        // its old value, so the caller has to return at once.
        if (divisor == 0.0) {
            const FailureKind kind =
                dividend == 0.0 ? FailureKind::invalidOperation : FailureKind::divisionByZero;
            // Steps count from 1 while the ids count from 0: breakEvenSelling is 13 and fails as
            // step 14.
            out_.failure = BudgetFailure{static_cast<int>(id) + 1, kind};
            return false;
        }
        quotient = dividend / divisor;
        return true;
    }

  private:
    // Refers to the caller's values, which must outlive this object; a failure recorded here is
    // already in what the caller returns.
    BudgetValues& out_;
};

} // namespace

const std::array<OutputDef, kOutputCount>& outputTable() {
    return kOutputs;
}

std::string_view failureMessage(FailureKind kind) {
    return kind == FailureKind::divisionByZero ? "Floating point division by zero"
                                               : "Invalid floating point operation";
}

BudgetValues budgetValues(const BudgetInputs& inputs) {
    const auto in = [&](InputId id) { return calcValue(inputDef(id), inputs[id]); };
    const double rationCharge = in(InputId::rationCharge);
    const double dayYard = in(InputId::dailyYardage);
    const std::int32_t beginWtPos = inputs[InputId::beginWeight];
    const std::int32_t endWtPos = inputs[InputId::endWeight];
    const double beginWt = beginWtPos;
    const double endWt = endWtPos;
    const double adg = in(InputId::dailyGain);
    const double feedCon = in(InputId::feedConversion);
    const double shrink = in(InputId::shrink);
    const double death = in(InputId::deathLoss);
    const double procCharge = in(InputId::processingCharge);
    const double interest = in(InputId::interestRate);
    const double purchPrice = in(InputId::purchasePrice);
    const double sellPrice = in(InputId::sellingPrice);
    const double pregCheck = in(InputId::pregCheck);
    const double vet = in(InputId::veterinary);
    const double haul = in(InputId::haulToFeedlot);
    const double haulS = in(InputId::haulToSlaughter);
    const double misc = in(InputId::miscellaneous);
    // The gain is exact in integers; the weights stay within 32 bits, their difference not.
    const double gain = static_cast<double>(std::int64_t{endWtPos} - beginWtPos);
    const bool gaining = endWtPos > beginWtPos;

    BudgetValues r;
    Steps steps(r);

    double noDays = 0.0;
    // The animals start from their shrunk weight: 700 to 1200 with a shrink of 0.04 and a daily
    // gain of 3 is (1200 - 672) / 3 = 176 days. A zero daily gain fails here as step 1, with no
    // result set.
    if (!steps.divide(OutputId::daysOnFeed, endWt - (beginWt - beginWt * shrink), adg, noDays))
        return r;
    steps.set(OutputId::daysOnFeed, noDays);

    const double frc = ((adg * feedCon) * noDays) * (rationCharge / kPoundsPerTon);
    steps.set(OutputId::rationCost, frc);
    // Worked out from the daily feed again and not as frc / noDays, which would be 0/0 when the
    // days are zero.
    steps.set(OutputId::rationCostPerDay, (adg * feedCon) * (rationCharge / kPoundsPerTon));
    const double yardage = noDays * dayYard;
    steps.set(OutputId::yardage, yardage);

    // Interest runs on the whole purchase cost but on half of the other costs. The terms are added
    // in another order than in tvc below; floating-point sums depend on order, so sharing one sum
    // could change the last digits.
    const double half = (frc + procCharge + yardage + pregCheck + vet + haul + haulS + misc) / 2;
    const double intcalc = ((half + purchPrice * beginWt) * (interest / kDaysPerYear)) * noDays;
    steps.set(OutputId::interest, intcalc);
    const double tvc = frc + yardage + procCharge + pregCheck + vet + haul + haulS + misc + intcalc;
    steps.set(OutputId::totalCosts, tvc);

    double tcGain = 0.0;
    // Without a gain the two costs of gain stay uncomputed, yet no failure is recorded and the
    // pass goes on, so stepsReached() can still give 15. With one, gain is at least 1 and the
    // plain divisions cannot meet a zero.
    if (gaining) {
        steps.set(OutputId::feedCostOfGain, (frc / gain) * kPoundsPerHundredweight);
        tcGain = ((tvc + (sellPrice * endWt) * death) / gain) * kPoundsPerHundredweight;
        steps.set(OutputId::totalCostOfGain, tcGain);
    }

    const double saleval = sellPrice * endWt;
    steps.set(OutputId::saleValue, saleval);
    const double purchCost = purchPrice * beginWt;
    steps.set(OutputId::purchaseCost, purchCost);
    const double deathLoss = saleval * death;
    steps.set(OutputId::deathLoss, deathLoss);

    // The two marked sums, gross returns and the costs of the break-even selling price, are
    // held with a 64-bit significand and rounded to double once, at the end.
    const double gret = WideSum(saleval).add(-purchCost).add(-deathLoss).rounded();
    steps.set(OutputId::grossReturns, gret);
    steps.set(OutputId::netReturn, gret - tvc);

    const double costs = WideSum(tvc).add(purchCost).add(deathLoss).rounded();
    double beSell = 0.0;
    if (!steps.divide(OutputId::breakEvenSelling, costs, endWt, beSell)) return r;
    steps.set(OutputId::breakEvenSelling, beSell * kPoundsPerHundredweight);

    // Without a gain there is no cost of gain to go through; the same break-even then comes
    // straight from the returns: ((saleval - TVC - deathLoss) / BeginWt) * 100.
    const double beforePurchase =
        gaining ? saleval - (tcGain / kPoundsPerHundredweight) * gain : saleval - tvc - deathLoss;
    // With a gain, tcGain scaled back and multiplied by gain is tvc plus the death loss again, so
    // both branches give the same amount apart from rounding.
    double bePurch = 0.0;
    if (!steps.divide(OutputId::breakEvenPurchase, beforePurchase, beginWt, bePurch)) return r;
    steps.set(OutputId::breakEvenPurchase, bePurch * kPoundsPerHundredweight);
    return r;
}

void appendResultText(std::string& text, OutputId id, double value, const LocaleFormat& fmt,
                      Padding padding) {
    // Indexes the table by id, so its rows must stay in the order of OutputId.
    if (kOutputs[static_cast<std::size_t>(id)].isDays)
        appendDays(text, value, fmt, padding);
    else
        appendMoney(text, value, fmt, padding);
}

BudgetResults computeBudget(const BudgetInputs& inputs, const LocaleFormat& fmt, Padding padding) {
    BudgetResults r;
    // Assigns the base part alone; texts start empty and stay so for steps that were skipped or
    // not reached.
    static_cast<BudgetValues&>(r) = budgetValues(inputs);
    for (int id = 0; id < kOutputCount; ++id) {
        const auto i = static_cast<std::size_t>(id);
        if (r.computed[i])
            appendResultText(r.texts[i], static_cast<OutputId>(id), r.values[i], fmt, padding);
    }
    return r;
}

} // namespace varelto
