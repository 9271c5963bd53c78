#pragma once
// The window's controls built from the layout table: each control placed at its row's design
// rectangle inside its parent, named by the row's objectName, in the row's font; remembered by
// its Control (to be found by the parts that act on it) and in the order placed (to be scaled
// together). A button's click enters through the dispatcher.
//
//   auto* ok = placer.button(Control::titleOkButton, [this] { onTitleOkClicked(); });

#include "ui/controls.h"
#include "ui/layout.h"

#include <QFont>

#include <array>
#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace varelto {

class ControlPlacer {
  public:
    // form is the window itself: Control::form, the parent of the rows placed on the window.
    ControlPlacer(QWidget& form, Dispatcher& dispatcher);
    ControlPlacer(const ControlPlacer&) = delete;
    ControlPlacer& operator=(const ControlPlacer&) = delete;

    static QFont designFont(const Font& font);

    Dispatcher& dispatcher() const { return dispatcher_; }

    template <class W> W* place(W* widget, const ControlRow& r) {
        placeWidget(widget, r);
        return widget;
    }
    // A control that is not placed by its rectangle (a sheet of a tab widget) but found by name.
    void name(Control control, QWidget* widget);
    // A named control once built (the window itself for Control::form).
    QWidget* widget(Control control) const;
    // An auto-sized label with the row's caption, or text when the row has none.
    Label* label(const ControlRow& r, const QString& text = {});
    QPushButton* button(Control control, std::function<void()> handler);

    // Every control placed, in the order placed.
    const std::vector<QWidget*>& placed() const { return placed_; }

  private:
    void placeWidget(QWidget* widget, const ControlRow& r);

    QWidget& form_;
    Dispatcher& dispatcher_;
    std::vector<QWidget*> placed_;
    std::array<QWidget*, kNamedControlCount> named_{};
};

} // namespace varelto
