/*
 * Turns layout rows into widgets and records each one by its Control and in the order placed.
 * Because label() and button() look up the parent by its Control, a parent must be placed or named
 * before its children.
 */
#include "ui/control_placer.h"

#include "report/report_page.h"

#include <QPushButton>

#include <utility>

namespace varelto {

ControlPlacer::ControlPlacer(QWidget& form, Dispatcher& dispatcher)
    : form_(form), dispatcher_(dispatcher) {
    named_[static_cast<int>(Control::form)] = &form_;
}

QFont ControlPlacer::designFont(const Font& font) {
    QFont f(installedFamily(font.family));
    f.setPixelSize(font.pixels);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

void ControlPlacer::placeWidget(QWidget* widget, const ControlRow& r) {
    widget->setObjectName(r.name);
    widget->setGeometry(r.left, r.top, r.width, r.height);
    // A row without a font family leaves the widget with the font it inherits.
    if (r.font.family) widget->setFont(designFont(r.font));
    placed_.push_back(widget);
    // Rows with the id inputRows are kept in placed_ alone, so widget() does not find them.
    if (r.id != Control::inputRows) named_[static_cast<int>(r.id)] = widget;
}

void ControlPlacer::name(Control control, QWidget* widget) {
    named_[static_cast<int>(control)] = widget;
}

QWidget* ControlPlacer::widget(Control control) const {
    return named_[static_cast<int>(control)];
}

Label* ControlPlacer::label(const ControlRow& r, const QString& text) {
    auto* l = place(new Label(dispatcher_, widget(r.parent)), r);
    l->setAutoSize(true);
    l->setRightAligned(r.kind == Kind::value);
    l->setCaption(r.caption ? QString(r.caption) : text);
    return l;
}

QPushButton* ControlPlacer::button(Control control, std::function<void()> handler) {
    const ControlRow& r = row(control);
    auto* b = place(new QPushButton(r.caption, widget(r.parent)), r);
    b->setAutoDefault(false);
    // With the form as context the connection ends when the form is destroyed. The lambda uses
    // this placer, which must live as long as clicks can arrive.
    QObject::connect(b, &QPushButton::clicked, &form_,
                     [this, handler = std::move(handler)] { dispatcher_.dispatch(handler); });
    return b;
}

} // namespace varelto
