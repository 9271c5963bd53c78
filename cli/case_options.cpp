// The options that build a case, applied left to right to the default case: --case NAME from
// the case file, --link LINK from a link, --pos ID=N and --set ID=TEXT as a click and a typed
// box would set them.

#include "cli/cli_internal.h"
#include "interchange/case_link.h"
#include "model/messages.h"

#include <optional>
#include <utility>

namespace varelto::cli {

Stop caseNotFound(const std::string& name, const std::string& path) {
    return Stop{{"No case named '" + visibleName(name) + "' in " + shownPath(path)},
                kExitStoreFailure};
}

namespace {

std::pair<const InputDef*, std::string> splitAssignment(const Option& option, RangeSet ranges) {
    const std::size_t equals = option.value.find('=');
    if (equals == std::string::npos)
        throw UsageError{option.name + " wants ID=VALUE, not '" + option.value + "'"};
    return {&inputNamed(option.value.substr(0, equals), ranges), option.value.substr(equals + 1)};
}

std::size_t indexOf(const InputDef& def) {
    return static_cast<std::size_t>(inputIdOf(def));
}

void applyPos(CurrentCase& current, const Option& option, RangeSet ranges) {
    const auto [def, text] = splitAssignment(option, ranges);
    const std::optional<std::int32_t> position = parseWholeNumber(text);
    if (!position)
        throw UsageError{"--pos " + std::string(def->id) + " wants a whole number, not '" + text +
                         "'"};
    current.inputs.positions[indexOf(*def)] = clampPosition(*def, *position);
}

// As if TEXT were typed into the box: an emptied box first gets its empty text.
void applySet(CurrentCase& current, const Option& option, const LocaleFormat& fmt,
              RangeSet ranges) {
    const auto [def, typed] = splitAssignment(option, ranges);
    const std::string text = typed.empty() ? emptyText(*def, fmt) : typed;
    const TypedCheck check = checkTyped(*def, text, fmt);
    switch (check.outcome) {
    case TypedCheck::Outcome::accepted:
        current.inputs.positions[indexOf(*def)] = check.position;
        return;
    case TypedCheck::Outcome::outOfRange: {
        std::vector<std::string> lines;
        for (std::string_view part : rejectionLines(*def))
            lines.emplace_back(part);
        if (ranges == RangeSet::standard && todayRangesAccept(inputIdOf(*def), text, fmt))
            lines.push_back(todayRangesAcceptLine(kTodayRangesHow));
        throw Stop{lines, kExitUsage};
    }
    case TypedCheck::Outcome::notANumber:
    case TypedCheck::Outcome::overflow:
        throw Stop{{withFullStop(check.error)}, kExitUsage};
    }
}

// A case or link opened: its positions brought into the command's ranges, and under the
// default ranges the inputs today's would keep told on stderr.
void showOpened(CurrentCase& current, const BudgetInputs& stored, const CommandContext& context) {
    current.inputs = clampedInputs(stored, context.ranges);
    if (context.ranges == RangeSet::standard)
        for (const std::string& line :
             broughtIntoRangeLines(stored, context.env.fmt, kTodayRangesHow))
            context.err << "varelto-cli: " << line << '\n';
}

// As opening a case in the window: every record of the name in file order, positions
// brought into range, the last record deciding; the case label becomes the name.
void applyCase(CurrentCase& current, const std::string& name, CaseFile& file,
               const CommandContext& context) {
    std::optional<BudgetInputs> last;
    file.store().forEachCaseNamed(name, [&](const CaseRecord& record) {
        current.label = record.name();
        last = record.inputs();
    });
    if (!last) throw caseNotFound(name, file.path());
    showOpened(current, *last, context);
}

// As opening a link: the name and positions it holds; a damaged or foreign link stops the
// command before anything is done.
void applyLink(CurrentCase& current, const std::string& link, const CommandContext& context) {
    CaseLinkRead read = readCaseLink(link);
    if (!read.linked) throw Stop{{"varelto-cli: " + read.problem}, kExitUsage};
    current.label = std::move(read.linked->name);
    current.notice = std::move(read.notice);
    showOpened(current, read.linked->inputs, context);
}

} // namespace

const InputDef& inputNamed(std::string_view id, RangeSet ranges) {
    const InputDef* def = findInput(id, ranges);
    if (def == nullptr) throw UsageError{"unknown input '" + std::string(id) + "'"};
    return *def;
}

void tellLinkNotice(std::ostream& err, const CurrentCase& current) {
    if (!current.notice.empty()) err << "varelto-cli: " << current.notice << '\n';
}

CurrentCase buildCase(const CommandContext& context) {
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    const CurrentCase current = buildCase(context, file);
    file.close();
    tellLinkNotice(context.err, current);
    return current;
}

CurrentCase buildCase(const CommandContext& context, CaseFile& file) {
    const NamedCase start = defaultCase();
    CurrentCase current{start.name, start.inputs, {}};
    for (const Option& option : context.line.options) {
        if (option.name == "--case")
            applyCase(current, option.value, file, context);
        else if (option.name == "--link")
            applyLink(current, option.value, context);
        else if (option.name == "--pos")
            applyPos(current, option, context.ranges);
        else if (option.name == "--set")
            applySet(current, option, context.env.fmt, context.ranges);
    }
    return current;
}

} // namespace varelto::cli
