// export: every saved case in file order with its shown values and results, as CSV or JSON.

#include "cases/case_export.h"
#include "cli/cli_internal.h"

#include <cstdlib>
#include <ostream>

namespace varelto::cli {

int exportCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const std::string format = formatOption(line, "export");
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    // The file as it is at one moment, copied aside: a slow reader of the output keeps no
    // save or deletion waiting. A file that cannot be opened leaves the output empty.
    const char* temporary = std::getenv("TMPDIR");
    const std::unique_ptr<CaseStore> copy =
        file.store().snapshot(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
    file.close();
    const bool csv = format == "csv";
    if (!exportCases(*copy, csv ? ExportFormat::csv : ExportFormat::json,
                     csv ? csvOutput(context) : context.utf8Out, context.ranges))
        throw OutputFailed{};
    return kExitOk;
}

} // namespace varelto::cli
