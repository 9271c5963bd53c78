// A case as a link, for the page's Share and for opening a shared link: the same writer and
// reader as `varelto-cli link` and `--link`. varelto_web.d.ts declares both.
//
//   caseLink("https://example.org/varelto/", "Steers", positions)
//     -> "https://example.org/varelto/#v1.U3RlZXJz.12000.0.700...."
//   readCaseLink(location.hash) -> {linked: {name, shownName, positions}, problem: ""}
//                               or {linked: null, problem: "the link is damaged: ..."}

#include "interchange/case_link.h"
#include "interchange/case_record.h"
#include "web/bindings/web_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <optional>
#include <string>

namespace varelto {

namespace {

using emscripten::val;

// null when `positions` does not hold 17.
val caseLinkOf(const std::string& base, const std::string& utf8Name, const val& positions) {
    const std::optional<BudgetInputs> inputs = web::positionsFrom(positions);
    if (!inputs) return val::null();
    return val(caseLink(base, utf8Name, *inputs));
}

val readCaseLinkOf(const std::string& link) {
    const CaseLinkRead read = readCaseLink(link);
    val out = val::object();
    if (read.linked) {
        val linked = val::object();
        linked.set("name", read.linked->name);
        linked.set("shownName", visibleName(read.linked->name));
        val positions = val::array();
        for (const std::int32_t position : read.linked->inputs.positions)
            positions.call<void>("push", position);
        linked.set("positions", positions);
        out.set("linked", linked);
    } else {
        out.set("linked", val::null());
    }
    out.set("problem", read.problem);
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(varelto_link) {
    emscripten::function("caseLink", &caseLinkOf);
    emscripten::function("readCaseLink", &readCaseLinkOf);
}

} // namespace varelto
