// The commands over the saved cases: list, save and delete.

#include "cli/cli_internal.h"
#include "interchange/case_csv_import.h"

#include <ostream>

namespace varelto::cli {

int listCommand(const CommandContext& context) {
    std::ostream& out = context.out;
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    file.store().forEachCase([&](const CaseRecord& record) {
        if (!(out << shownName(record) << '\n')) throw OutputFailed{};
    });
    file.close();
    return kExitOk;
}

// As the window's SAVE: the case is recalculated first, and only a case that recalculates is
// appended. The lock is held from reading --case to the append.
int saveCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const LocaleFormat& fmt = context.env.fmt;
    std::ostream& err = context.err;
    const std::string& name = line.positionals[0];
    if (name.empty()) throw Stop{{"Please enter a name"}, kExitUsage};
    CaseFile file = commandCaseFile(context, CaseFileAccess::createIfMissing, true);
    const CurrentCase current = buildCase(context, file);
    tellLinkNotice(err, current);
    recalculate(current.inputs, fmt);
    const CaseRecord record = makeCaseRecord(name, current.inputs);
    file.store().appendCase(record);
    file.close();
    if (record.name() != name) err << renamedNotice(record) << '\n';
    return kExitOk;
}

// One pass under the lock: finding the name and removing its first record. A name matches in
// its stored form, so "Steer😀" finds "Steer?": the user is told which name was matched.
int deleteCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const std::string& name = line.positionals[0];
    CaseFile file = commandCaseFile(context, CaseFileAccess::readWrite);
    const bool found = file.store().deleteFirstCaseNamed(name);
    file.close();
    if (!found) throw caseNotFound(name, file.path());
    const std::string stored = makeCaseRecord(name, BudgetInputs{}).name();
    if (stored != name)
        context.err << "Deleted the case stored as '" << visibleName(stored)
                    << "': a name keeps its first 30 characters, and characters outside "
                       "Windows-1252 are stored as '?'\n";
    return kExitOk;
}

} // namespace varelto::cli
