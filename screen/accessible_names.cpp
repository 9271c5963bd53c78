/*
 * Joins an area's title and a fixed direction phrase into a scroll bar's spoken name.
 */
#include "screen/accessible_names.h"

namespace varelto {

std::string scrollBarName(std::string_view area, ScrollDirection direction) {
    std::string name(area);
    name += direction == ScrollDirection::sideways ? ": scroll sideways" : ": scroll up and down";
    return name;
}

} // namespace varelto
