#include "ui/controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace varelto {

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
    widget->setAutoFillBackground(true);
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

namespace {

// The spinner is a scroll bar too narrow for a track: its two arrow buttons share its width.
class SpinnerStyle : public QProxyStyle {
  public:
    SpinnerStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent && widget) return widget->height();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* spinnerStyle() {
    static QPointer<SpinnerStyle> style;
    if (!style) {
        style = new SpinnerStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

Spinner::Spinner(Dispatcher& dispatcher, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), dispatcher_(dispatcher) {
    setStyle(spinnerStyle());
    setFocusPolicy(Qt::StrongFocus);
    // Its "Scroll here" entry would move the position behind the handlers' back.
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { userAction(); });
}

void Spinner::setPosition(int position) {
    position = std::clamp(position, minimum(), maximum());
    if (position == value()) return;
    {
        const QSignalBlocker block(this);
        setValue(position);
    }
    if (onChange) onChange();
}

void Spinner::userAction() {
    // Qt has already moved the slider to the clamped request; put it back and apply the request
    // as an assignment so the handler sees the old position replaced by the new one.
    const int requested = sliderPosition();
    {
        const QSignalBlocker block(this);
        setSliderPosition(value());
    }
    dispatcher_.dispatch([this, requested] { setPosition(requested); });
}

EditBox::EditBox(Dispatcher& dispatcher, QWidget* parent)
    : QLineEdit(parent), dispatcher_(dispatcher) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
        dispatcher_.dispatch([this] {
            if (onChange) onChange();
        });
    });
}

void EditBox::assignText(const QString& text) {
    if (text == this->text()) return;
    {
        const QSignalBlocker block(this);
        setText(text);
    }
    dispatcher_.dispatch([this] {
        if (onChange) onChange();
    });
}

Label::Label(Dispatcher& dispatcher, QWidget* parent) : QLabel(parent), dispatcher_(dispatcher) {
    setTextFormat(Qt::PlainText);
}

void Label::setRightAligned(bool on) {
    rightAligned_ = on;
    setAlignment((on ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

void Label::setCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    fit();
}

namespace {
FitHold* activeFitHold = nullptr; // the innermost hold (GUI thread only)
} // namespace

FitHold::FitHold() : outer_(activeFitHold) {
    activeFitHold = this;
}

FitHold::~FitHold() {
    fitWithin(nullptr);
    activeFitHold = outer_;
}

void FitHold::fitWithin(const QWidget* container) {
    FitHold* const held = std::exchange(activeFitHold, outer_);
    std::erase_if(pending_, [container](const QPointer<Label>& label) {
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
        if (std::find(pending.begin(), pending.end(), this) == pending.end())
            pending.emplace_back(this);
        return;
    }
    const QRect old = geometry();
    const QSize hint = sizeHint();
    if (rightAligned_)
        setGeometry(old.x() + old.width() - hint.width(), old.y(), hint.width(), hint.height());
    else
        setGeometry(old.x(), old.y(), hint.width(), hint.height());
}

void Label::mousePressEvent(QMouseEvent* event) {
    if (onClick)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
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
    setTabChangesFocus(true);
}

void Memo::clearLines() {
    clear();
    count_ = 0;
}

void Memo::addLine(const QString& line) {
    // appendPlainText drops a leading empty line on an empty document; count lines ourselves.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (count_ > 0 || !document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(line);
    ++count_;
}

void Memo::setLines(const QStringList& lines) {
    clearLines();
    for (const QString& line : lines)
        addLine(line);
}

QStringList Memo::lines() const {
    // Raw text keeps no-break spaces (French thousands separators) that toPlainText() drops.
    const QString all = document()->toRawText();
    if (all.isEmpty() && count_ == 0) return {};
    return all.split(QChar::ParagraphSeparator);
}

} // namespace varelto
