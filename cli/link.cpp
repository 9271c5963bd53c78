// link: the case as a link whose fragment carries it, for the page or for --link.
//
//   varelto-cli link --set ADG=3.5
//     v2.RGVmYXVsdCBTY3JlZW4.12000.0.700.1120.35.76.10.5.525.1200.8200.7500.0.500.675.0.200.
//     <check>
//   varelto-cli link --case Steers --base https://example.org/varelto/
//     https://example.org/varelto/#v2.U3RlZXJz...

#include "cli/cli_internal.h"
#include "interchange/case_link.h"

#include <ostream>

namespace varelto::cli {

int linkCommand(const CommandContext& context) {
    const std::string base = lastValue(context.line, "--base").value_or("");
    if (base.find('#') != std::string::npos)
        throw UsageError{"--base wants an address without a '#' part, not '" + base + "'"};
    const CurrentCase current = buildCase(context);
    context.out << caseLink(base, current.label, current.inputs) << '\n';
    return kExitOk;
}

} // namespace varelto::cli
