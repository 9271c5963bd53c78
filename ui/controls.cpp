/*
 * Gives Qt's widgets one path for user input, from the widget through the dispatcher to a handler,
 * and a second one for program updates, made with signals blocked. A spinner undoes Qt's own move
 * and passes it on as a request, so its position waits for showPosition. Boxes and labels refit
 * themselves when their text changes, but labels first look at a global stack of FitHolds, which
 * can put the work off. Factories supply the screen-reader interfaces of spinners and drop-downs.
 */
#include "ui/controls.h"

#include "model/messages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QStyleOptionFocusRect>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varelto {

// Read from the palette at each call, so a changed application palette counts from the next call
// on.
QColor btnFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor menuColor() {
    return QApplication::palette().color(QPalette::Window);
}

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    // A child widget does not paint its own background by default, so without this the palette
    // colour would not show.
    widget->setAutoFillBackground(true);
}

QString errorBoxText(const QString& message) {
    return QString::fromStdString(withFullStop(message.toStdString()));
}

namespace {

// The spinner is a scroll bar of two arrow buttons side by side and no track: the left half
// lowers, the right half raises. Its arrows grow with the buttons, and a dotted frame shows
// when it has the keyboard focus.
class SpinnerStyle : public QProxyStyle {
  public:
    SpinnerStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // The bar's thickness follows the height the widget was given, in place of the style's
        // fixed measure.
        if (metric == PM_ScrollBarExtent && widget) return widget->height();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control != CC_ScrollBar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = option->rect;
        // An odd width leaves the spare pixel to the right button: 41 pixels split into 20 and 21.
        const int half = r.width() / 2;
        switch (sub) {
        case SC_ScrollBarSubLine:
            return QRect(r.x(), r.y(), half, r.height());
        case SC_ScrollBarAddLine:
            return QRect(r.x() + half, r.y(), r.width() - half, r.height());
        default:
            // The slider, groove and page areas get empty rectangles, so there is no track to
            // press or drag.
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        for (const SubControl sub : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
            const QRect button = subControlRect(control, option, sub, widget);
            const bool pressed =
                (option->activeSubControls & sub) && (option->state & State_Sunken);
            QStyleOption bevel(*option);
            bevel.rect = button;
            // The state is built anew from three flags, so hover and focus do not alter the look
            // of the bevel.
            bevel.state = (option->state & State_Enabled) | (pressed ? State_Sunken : State_Raised);
            proxy()->drawPrimitive(PE_PanelButtonBevel, &bevel, painter, widget);
            // The arrow moves one pixel right and down while its button is held, and the bevel
            // stays in place.
            drawArrow(painter, button.translated(pressed ? 1 : 0, pressed ? 1 : 0),
                      sub == SC_ScrollBarAddLine, option);
        }
        if (option->state & State_HasFocus) {
            // The classic dotted frame is one pixel of every other dot: too faint to find.
            // A solid frame in the selection colour, inside the bevels, shows where the keys go.
            const int width = std::max(2, option->rect.height() / 10);
            // At a height of 30 the frame is 3 pixels thick and begins 4 pixels inside the edge.
            const int inset = width + 1;
            painter->save();
            QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), width);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            const QRectF frame = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);
            // A pen is centred on its path, so the path moves in by half the thickness to keep the
            // whole stroke inside the frame.
            painter->drawRect(frame.adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
            painter->restore();
        }
    }

  private:
    // A solid triangle whose base is two thirds of the button's smaller side, pointing out.
    static void drawArrow(QPainter* painter, const QRect& button, bool right,
                          const QStyleOption* option) {
        const int side = std::min(button.width(), button.height());
        // A button of 20 by 30 has a side of 20 and a reach of 6: seven columns, the last one 13
        // pixels tall.
        const int reach = std::max(2, side / 3); // half the base
        const QPoint centre = button.center();
        // Half the reach lies on either side of the centre. With a reach of 6 the right arrow runs
        // from 3 pixels left of it to 3 pixels right.
        const int tipX = right ? centre.x() + reach / 2 : centre.x() - reach / 2;
        const QColor ink = option->palette.color(option->state & State_Enabled ? QPalette::Active
                                                                               : QPalette::Disabled,
                                                 QPalette::ButtonText);
        painter->save();
        // Column by column from the tip, one pixel taller each way: crisp at every size.
        for (int k = 0; k <= reach; ++k)
            painter->fillRect(right ? tipX - k : tipX + k, centre.y() - k, 1, 2 * k + 1, ink);
        painter->restore();
    }
};

// What a screen reader reads of a spinner: a spin button named by the window, valued by the
// input's shown value, with the actions of its two arrows.
class SpinnerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SpinnerAccessible(Spinner* spinner)
        : QAccessibleWidget(spinner, QAccessible::SpinBox) {
        addControllingSignal(QStringLiteral("valueChanged(int)"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the value interface is the second base class and the result
        // is a void pointer: returning plain this would give the address of the other base.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return spinner()->positionText ? spinner()->positionText(spinner()->value())
                                           : QString::number(spinner()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return shown(spinner()->value()); }
    QVariant minimumValue() const override { return shown(spinner()->minimum()); }
    QVariant maximumValue() const override { return shown(spinner()->maximum()); }
    QVariant minimumStepSize() const override { return shown(spinner()->singleStep()); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // NaN would pass through the clamp below, and turning it into an int is undefined, so
        // values that are not finite are dropped here.
        if (!ok || !std::isfinite(v)) return;
        // Goes from the shown value back to a position. Rounding matters: 1.15 at scale 100 comes
        // to just under 115 in floating point, and cutting it off would give 114.
        const double position = std::round(v * spinner()->scale);
        // The clamp is done on the double, before the conversion, so a huge value cannot overflow
        // the int.
        spinner()->request(static_cast<int>(
            std::clamp<double>(position, spinner()->minimum(), spinner()->maximum())));
    }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // triggerAction emits actionTriggered, so these steps pass through userAction just as
        // arrow clicks do.
        if (name == increaseAction() || name == decreaseAction())
            spinner()->triggerAction(name == increaseAction()
                                         ? QAbstractSlider::SliderSingleStepAdd
                                         : QAbstractSlider::SliderSingleStepSub);
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    Spinner* spinner() const { return static_cast<Spinner*>(widget()); }
    QVariant shown(int position) const { return static_cast<double>(position) / spinner()->scale; }
};

QAccessibleInterface* spinnerAccessible(const QString&, QObject* object) {
    // Spinner declares no Q_OBJECT, so dynamic_cast is what tells it from other scroll bars. A
    // null result leaves the object to other factories and Qt's own interfaces.
    if (auto* spinner = dynamic_cast<Spinner*>(object)) return new SpinnerAccessible(spinner);
    return nullptr;
}

// A drop-down as a screen reader meets it: named by the label set for it ("Rows: step") or
// else by the label it is the buddy of, its value the current choice, its list of choices as its
// one child. (Qt's own interface names a drop-down by its current choice on Linux, leaving the
// label unsaid.)
class DropDownAccessible : public QAccessibleWidget {
  public:
    explicit DropDownAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The list view is visible just while the popup is open.
        s.expanded = combo()->view()->isVisible();
        return s;
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Agrees with child(): the list view is child 0, and anything else, null included, is no
        // child.
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* dropDownAccessible(const QString&, QObject* object) {
    auto* combo = qobject_cast<QComboBox*>(object);
    // Editable drop-downs are left to Qt's own interface.
    if (combo && !combo->isEditable()) return new DropDownAccessible(combo);
    return nullptr;
}

QStyle* spinnerStyle() {
    // One style serves all the spinners, since setStyle does not take ownership. The application
    // object owns it, and the QPointer turns null when it is destroyed, so a later call makes a
    // new one.
    static QPointer<SpinnerStyle> style;
    if (!style) {
        style = new SpinnerStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void nameDropDownsByTheirLabels() {
    // A static initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(dropDownAccessible);
        return true;
    }();
    (void)installed;
}

Spinner::Spinner(Dispatcher& dispatcher, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), dispatcher_(dispatcher) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(spinnerAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setStyle(spinnerStyle());
    // Scroll bars take no keyboard focus by default, and the arrow keys would never arrive without
    // this.
    setFocusPolicy(Qt::StrongFocus);
    // Its "Scroll here" entry would move the position behind the handlers' back.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Qt emits this signal when the slider position has moved but the value has not yet followed.
    // userAction works in that gap.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { userAction(); });
}

void Spinner::showPosition(int position) {
    // setValue would otherwise emit valueChanged as if the user had acted.
    const QSignalBlocker block(this);
    setValue(position);
}

void Spinner::keyPressEvent(QKeyEvent* event) {
    // Arrows on the number pad carry KeypadModifier and count as plain arrows. With Shift, Ctrl or
    // Alt the key goes to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            triggerAction(event->key() == Qt::Key_Right ? SliderSingleStepAdd
                                                        : SliderSingleStepSub);
            event->accept();
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

void Spinner::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event goes on to the parent widget.
    event->ignore();
}

void Spinner::userAction() {
    // Qt has already moved the slider to the clamped request; put it back and apply the request
    // as an assignment so the handler sees the old position replaced by the new one.
    const int requested = sliderPosition();
    {
        // Qt copies the slider position into the value once the signal returns, so a request left
        // there would take effect even if the handler turned it down.
        const QSignalBlocker block(this);
        setSliderPosition(value());
    }
    // From 50 with a step of 1, Right gives a request of 51 while the spinner stands at 50 again.
    request(requested);
}

void Spinner::request(int position) {
    // The position is passed on as it is: userAction and setCurrentValue have brought it into
    // range before. With no onRequest set, nothing happens.
    dispatcher_.dispatch([this, position] {
        if (onRequest) onRequest(position);
    });
}

EditBox::EditBox(Dispatcher& dispatcher, QWidget* parent)
    : QLineEdit(parent), dispatcher_(dispatcher) {
    // The classic edit control's inner margin: one pixel inside the frame, not two.
    setTextMargins(-1, 0, -1, 0);
    // Connected before the handler below, and slots run in the order connected, so the text is
    // fitted by the time onChange runs.
    connect(this, &QLineEdit::textChanged, this, [this] { fitText(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) {
        dispatcher_.dispatch([this] {
            if (onChange) onChange();
        });
    });
}

void EditBox::showText(const QString& text) {
    {
        const QSignalBlocker block(this);
        // setText clears the undo history and moves the cursor, so an unchanged text is left
        // alone.
        if (text != this->text()) setText(text);
        if (hasFocus()) selectAll();
    }
    // The blocked textChanged did not fit the text, so it is done here.
    fitText();
}

void EditBox::fitText() {
    // Room for the text: the frame, one pixel of margin each side and the caret.
    const int frame =
        hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int room = width() - 2 * frame - 2 - 1;
    QFont full = font();
    // Measured at normal width, so that the result does not depend on the stretch now in use.
    full.setStretch(100);
    const int needed = QFontMetrics(full).horizontalAdvance(text());
    // A box 60 wide with a frame of 2 has room for 53. A text needing 66 gets 5300 / 66 = 80
    // percent. Below 60 percent it is condensed no further and may overrun the box.
    const int stretch = needed > room && room > 0 ? std::max(60, room * 100 / needed) : 100;
    if (stretch == stretch_) return;
    // Stored before setFont, because the font change calls fitText again through changeEvent. That
    // inner call finds the same stretch and returns, which ends the recursion.
    stretch_ = stretch;
    QFont condensed;
    if (stretch != 100) condensed.setStretch(stretch);
    setFont(condensed); // the container's font, condensed when needed
}

void EditBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fitText();
}

void EditBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A font handed down from the container changes the width of the text, so the stretch is
    // worked out again.
    if (event->type() == QEvent::FontChange) fitText();
}

Label::Label(Dispatcher& dispatcher, QWidget* parent) : QLabel(parent), dispatcher_(dispatcher) {
    // By default QLabel guesses whether a text is rich text, and a caption that looks like markup
    // would be rendered instead of shown as written.
    setTextFormat(Qt::PlainText);
}

void Label::setRightAligned(bool on) {
    rightAligned_ = on;
    setAlignment((on ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

void Label::setCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    updateSpokenName();
    fit();
}

void Label::setSpokenCaption(const QString& spoken) {
    spoken_ = spoken;
    updateSpokenName();
}

void Label::updateSpokenName() {
    // Without a spoken caption the accessible name is left untouched.
    if (spoken_.isEmpty()) return;
    const QString shown = text().trimmed();
    setAccessibleName(shown.isEmpty() ? spoken_ : spoken_ + QStringLiteral(", ") + shown);
}

namespace {
FitHold* activeFitHold = nullptr; // the innermost hold (GUI thread only)
} // namespace

FitHold::FitHold() : outer_(activeFitHold) {
    // Holds form a stack through outer_, so they must end in the reverse order of their creation,
    // as local variables do.
    activeFitHold = this;
}

FitHold::~FitHold() {
    fitWithin(nullptr);
    activeFitHold = outer_;
}

void FitHold::fitWithin(const QWidget* container) {
    // The hold steps aside while it works, since Label::fit would otherwise only note the label
    // again. Under an outer hold the labels pass to that one; with none they are fitted now.
    FitHold* const held = std::exchange(activeFitHold, outer_);
    std::erase_if(pending_, [container](const QPointer<Label>& label) {
        // Labels outside the container stay pending. Those destroyed meanwhile have a null pointer
        // and are dropped without a fit.
        if (label && container && label != container && !container->isAncestorOf(label))
            return false;
        if (label) label->fit();
        return true;
    });
    activeFitHold = held;
}

void Label::fit() {
    if (!autoSize_) return;
    if (activeFitHold) {
        auto& pending = activeFitHold->pending_;
        // A label is noted once however often its text changes, and is later fitted to the text it
        // has by then.
        if (std::find(pending.begin(), pending.end(), this) == pending.end())
            pending.emplace_back(this);
        return;
    }
    const QRect old = geometry();
    const QSize hint = sizeHint();
    if (rightAligned_) {
        // Growing to the left, it stops at its container's inner edge.
        const int right = old.x() + old.width();
        const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        // With the right edge at 140, a hint of 60 puts the left edge at 80. A hint of 200 stops
        // at the container's edge, say 2, leaving 138. Taking the smaller of edge and right keeps
        // the width from going negative.
        const int left = std::max(right - hint.width(), std::min(edge, right));
        setGeometry(left, old.y(), right - left, hint.height());
    } else
        setGeometry(old.x(), old.y(), hint.width(), hint.height());
}

void Label::paintEvent(QPaintEvent* event) {
    // The width can be less than the text needs because fit() stops at the container's edge.
    const int needed = sizeHint().width();
    if (!rightAligned_ || needed <= width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // A text needing 200 in a label 138 wide is scaled by 0.69. The rectangle below is in unscaled
    // units, so its full 200 land on the label's width. The divisor is above zero, as it exceeds
    // the width.
    painter.scale(static_cast<double>(width()) / needed, 1.0);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRect(0, 0, needed, height()), static_cast<int>(alignment()), text());
}

void Label::mousePressEvent(QMouseEvent* event) {
    // Accepting keeps the press from going on to the container.
    if (onClick)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release, so moving off the label before letting go cancels it.
    if (onClick && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        event->accept();
        dispatcher_.dispatch(onClick);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    // The classic memo's narrow inner margin.
    document()->setDocumentMargin(1);
}

void Memo::clearLines() {
    clear();
    count_ = 0;
}

void Memo::addLine(const QString& line) {
    // appendPlainText drops a leading empty line on an empty document; count lines ourselves.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A new document already has one empty block, which the first line fills. After adding "" and
    // then "A", the count is what shows that the empty block is a line, so "A" goes into a second
    // one.
    if (count_ > 0 || !document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(line);
    ++count_;
}

void Memo::setLines(const QStringList& lines) {
    clearLines();
    for (const QString& line : lines)
        addLine(line);
}

void Memo::endAbove(int y) {
    const auto textBottom = [this] {
        QTextCursor last(document());
        last.movePosition(QTextCursor::End);
        // cursorRect is relative to the viewport, while y is in the memo's coordinates.
        return viewport()->mapTo(this, cursorRect(last).bottomLeft()).y();
    };
    // Starting from full width on each call lets a shorter text widen again. If even 70 percent
    // does not fit, the font stays at 70.
    for (int stretch = 100; stretch >= 70; stretch -= 2) {
        QFont condensed;
        if (stretch != 100) condensed.setStretch(stretch);
        setFont(condensed);
        if (textBottom() < y) return;
    }
}

QStringList Memo::lines() const {
    // Raw text keeps no-break spaces (French thousands separators) that toPlainText() drops.
    const QString all = document()->toRawText();
    // The raw text is empty both for no lines and for a single empty one. The count tells them
    // apart: 0 gives an empty list, 1 a list of one empty string.
    if (all.isEmpty() && count_ == 0) return {};
    return all.split(QChar::ParagraphSeparator);
}

void shrinkFontToFit(QWidget* widget, const QFont& full, int smallestPercent,
                     const std::function<bool()>& fits) {
    QFont font = full;
    // A font sized in pixels reports a point size of -1, so the size is taken, and later set, in
    // the unit the font uses.
    const double size = full.pointSizeF() > 0 ? full.pointSizeF() : full.pixelSize();
    for (int percent = 100; percent >= smallestPercent; percent -= 5) {
        if (full.pointSizeF() > 0)
            font.setPointSizeF(size * percent / 100.0);
        else
            font.setPixelSize(std::max(1, static_cast<int>(size * percent / 100)));
        // Whole pixels can repeat: 10 pixels give 9 at both 95 and 90 percent, and the same font
        // is not set twice.
        if (widget->font() != font) widget->setFont(font);
        // fits() is asked after the font is set, so it can measure the widget as it stands. If it
        // never holds, the last size tried remains.
        if (fits()) return;
    }
}

} // namespace varelto
