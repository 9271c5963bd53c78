#pragma once
// The names a screen reader gives the window's controls that show no caption of their own:
// the Files panel's lists and name box, and the scroll bars of an area larger than its view.
//
//   scrollBarName("Form", ScrollDirection::sideways)  -> "Form: scroll sideways"
//   scrollBarName("Risk", ScrollDirection::upAndDown) -> "Risk: scroll up and down"

#include <string>
#include <string_view>

namespace varelto {

inline constexpr std::string_view kOpenListName = "Case to open";
inline constexpr std::string_view kDeleteListName = "Case to delete";
inline constexpr std::string_view kSaveNameBoxName = "Name to save the case under";

// The area the form's own scroll bars move.
inline constexpr std::string_view kFormAreaName = "Form";

enum class ScrollDirection { sideways, upAndDown };

// A scroll bar's name: the area it moves (the form, a what-if tab by its title) and which way.
std::string scrollBarName(std::string_view area, ScrollDirection direction);

} // namespace varelto
