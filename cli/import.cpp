// import: the cases of a CSV file as export writes it, appended to the case file. The whole
// file is checked first; one problem and nothing is written.

#include "cases/case_import.h"
#include "cases/import_file.h"
#include "cli/cli_internal.h"
#include "cli/text_io.h"
#include "model/messages.h"
#include "userlocale/charset.h"

#include <ostream>

namespace varelto::cli {

int importCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const std::string& codeset = context.env.codeset;
    const std::string& source = line.positionals[0];
    std::string bytes;
    try {
        bytes = readImportFile(source);
    } catch (const IoError& error) {
        throw Stop{{"Cannot read " + shownPath(source) + ": " + withFullStop(error.what())},
                   kExitStoreFailure};
    }
    // Export writes CSV in the locale's character set; a byte order mark says UTF-8 anyway.
    if (!codeset.empty() && !bytes.starts_with("\xEF\xBB\xBF"))
        bytes = convertToUtf8(codeset, bytes).value_or(bytes);
    const CaseImport import = readCaseCsv(bytes, context.ranges);
    if (import.refused()) {
        std::vector<std::string> lines = import.problemTexts();
        lines.push_back(import.refusalSummary(source));
        throw Stop{lines, kExitUsage};
    }
    if (import.cases.empty()) return kExitOk;
    CaseFile file = commandCaseFile(context, CaseFileAccess::createIfMissing);
    const std::vector<std::string> notices = appendImportedCases(file.store(), import);
    file.close();
    for (const std::string& notice : notices)
        context.err << notice << '\n';
    return kExitOk;
}

} // namespace varelto::cli
