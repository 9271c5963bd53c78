// solve: how high the ration charge and the purchase price may go, and how low the selling
// price, with the other inputs held, before the net return per head misses a target.
//
//   varelto-cli solve --format csv        ->  input,status,position,shown
//                                             rationCharge,ok,...
//                                             PurchPrice,ok,8421,84.21
//                                             SellPrice,ok,7355,73.55
//   varelto-cli solve --mode pen --head 120 --target 2000

#include "analysis/limits.h"
#include "analysis/target_text.h"
#include "cases/case_export.h"
#include "cli/cli_internal.h"

#include <limits>
#include <ostream>

namespace varelto::cli {

namespace {

// The typed texts of the target, kept to say it back in the typed form.
struct TargetLine {
    Target target;
    std::string amountText = "0";
    std::string equityText;
};

// A missing or misplaced option: the message and the usage.
void refuseUnless(bool condition, const std::string& message) {
    if (!condition) throw UsageError{message};
}

// A value given but refused: the message alone, as for a value typed into a box.
void refuseValueUnless(bool condition, const std::string& message) {
    if (!condition) throw Stop{{"varelto-cli: " + message}, kExitUsage};
}

TargetLine parseTarget(const CommandLine& line, const LocaleFormat& fmt) {
    TargetLine parsed;
    Target& target = parsed.target;
    if (const auto text = lastValue(line, "--target")) {
        const std::optional<double> amount = readAmount(*text, fmt, AmountKind::money);
        refuseValueUnless(amount.has_value(),
                          "--target wants an amount in your locale's number format, not '" + *text +
                              "'");
        target.amount = *amount;
        parsed.amountText = *text;
    }
    if (const auto text = lastValue(line, "--mode")) {
        const std::optional<TargetMode> mode = findTargetMode(*text);
        refuseUnless(mode.has_value(), "unknown target mode '" + *text +
                                           "' (per-head, per-day, pen, roe or annual-roe)");
        target.mode = *mode;
    }
    const std::string modeName(targetModeName(target.mode));
    const bool pen = target.mode == TargetMode::pen;
    const bool equity = usesEquity(target.mode);
    const auto headText = lastValue(line, "--head");
    const auto equityText = lastValue(line, "--equity");
    refuseUnless(!headText || pen, "--head goes with --mode pen");
    refuseUnless(!equityText || equity, "--equity goes with --mode roe or annual-roe");
    if (pen) {
        refuseUnless(headText.has_value(), "--mode pen needs --head N");
        // Read as the Targets tab reads it; its range is the limit search's to refuse.
        const std::optional<std::int64_t> head = readWholeNumber(*headText, fmt);
        refuseValueUnless(head && *head <= std::numeric_limits<std::int32_t>::max(),
                          headRefusal(*headText));
        target.head = static_cast<std::int32_t>(*head);
    }
    if (equity) {
        refuseUnless(equityText.has_value(), "--mode " + modeName + " needs --equity PCT");
        const std::optional<double> share = readAmount(*equityText, fmt, AmountKind::number);
        refuseValueUnless(share.has_value(),
                          "--equity wants a percentage in your locale's number format, not '" +
                              *equityText + "'");
        target.equityPercent = *share;
        parsed.equityText = *equityText;
    }
    const TargetRefusal refusal = checkTarget(target);
    refuseValueUnless(refusal == TargetRefusal::none, std::string(refusalMessage(refusal)));
    return parsed;
}

std::string_view statusName(LimitStatus status) {
    switch (status) {
    case LimitStatus::ok:
        return "ok";
    case LimitStatus::always:
        return "always";
    case LimitStatus::never:
        return "never";
    }
    return "";
}

void writeText(const CurrentCase& current, const TargetLine& parsed, const Limits& limits,
               const LocaleFormat& fmt, std::ostream& out) {
    out << "Case: " << visibleName(current.label) << '\n'
        << "Target: " << targetWords(parsed.target, parsed.amountText, parsed.equityText, fmt)
        << '\n'
        << "Limits, the other inputs held:\n";
    for (const Limit& limit : limits.limits)
        out << "  " << inputDef(limit.input).caption << ": "
            << limitText(limit, LimitWording::sentence, fmt) << '\n';
    out << interestNote(current.inputs, fmt) << '\n';
}

void writeCsv(const Limits& limits, std::ostream& out) {
    out << "input,status,position,shown\r\n";
    for (const Limit& limit : limits.limits) {
        const InputDef& def = inputDef(limit.input);
        out << def.id << ',' << statusName(limit.status) << ',';
        if (limit.status != LimitStatus::never)
            out << limit.position << ','
                << csvField(displayText(def, limit.position, plainNumberFormat()));
        else
            out << ',';
        out << "\r\n";
    }
}

} // namespace

int solveCommand(const CommandContext& context) {
    const LocaleFormat& fmt = context.env.fmt;
    const std::string format = formatOption(context.line, "solve");
    const TargetLine parsed = parseTarget(context.line, fmt);
    const CurrentCase current = buildCase(context);
    const Limits limits = limitPositions(current.inputs, parsed.target, context.ranges);
    if (limits.refusal != TargetRefusal::none)
        throw Stop{{"varelto-cli: " + std::string(refusalMessage(limits.refusal))},
                   kExitRecalcFailure};
    if (format == "csv")
        writeCsv(limits, context.out);
    else
        writeText(current, parsed, limits, fmt, context.out);
    return kExitOk;
}

} // namespace varelto::cli
