// The Cases tab's columns.

#include "screen/whatif_cases.h"

#include <algorithm>

namespace varelto {

const std::array<CaseColumn, kSummaryColumns.size()>& caseColumns() {
    static const auto columns = [] {
        auto all = kSummaryColumns;
        std::stable_partition(all.begin(), all.end(), [](const SummaryColumn& c) {
            return c.result == OutputId::netReturn;
        });
        std::array<CaseColumn, kSummaryColumns.size()> out{};
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::string_view title = all[k].title;
            const std::size_t cut = title.find('\n');
            const std::string_view below =
                cut == std::string_view::npos ? std::string_view() : title.substr(cut + 1);
            out[k].column = all[k];
            out[k].id = outputTable()[static_cast<std::size_t>(all[k].result)].id;
            // The line below is the unit when it names money; otherwise the title runs on.
            if (below.starts_with('$')) {
                out[k].heading = std::string(title.substr(0, cut));
                out[k].unit = std::string(below);
            } else {
                out[k].heading = std::string(title);
                std::replace(out[k].heading.begin(), out[k].heading.end(), '\n', ' ');
            }
        }
        return out;
    }();
    return columns;
}

} // namespace varelto
