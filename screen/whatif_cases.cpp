// The Cases tab's columns.

#include "screen/whatif_cases.h"

#include <algorithm>
#include <numeric>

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

namespace {

// -1, 0 or 1: the names letter by letter, a capital and its small letter alike, then byte by
// byte so that the order is total.
int compareNames(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k)
        if (fold(a[k]) != fold(b[k])) return fold(a[k]) < fold(b[k]) ? -1 : 1;
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

} // namespace

bool caseShownBefore(const CaseSortKey& a, const CaseSortKey& b, bool ascending) {
    int order = 0;
    if (a.figure && b.figure) {
        order = *a.figure < *b.figure ? -1 : *a.figure > *b.figure ? 1 : 0;
    } else if (a.figure || b.figure) {
        return a.figure.has_value(); // the case without the figure goes below
    } else {
        order = compareNames(a.name, b.name);
    }
    if (order != 0) return ascending ? order < 0 : order > 0;
    return a.order < b.order;
}

std::vector<std::size_t> caseOrder(const std::vector<CaseSortKey>& keys, bool ascending) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return caseShownBefore(keys[a], keys[b], ascending);
    });
    return order;
}

} // namespace varelto
