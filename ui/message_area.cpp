/*
 * Shows text over the form with an OK button and hands the keyboard focus back on closing. show()
 * does the common work: it notes where the focus was, fills the memo and fits it above OK.
 * present(), which the help and About texts go through, calls show() first and then moves the
 * focus, so the origin is noted before OK takes it. hide() uses that origin.
 */
#include "ui/message_area.h"

#include "screen/help_texts.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>

namespace varelto {

MessageArea::MessageArea(ControlPlacer& placer, const LocaleFormat& fmt) : fmt_(fmt) {
    memo_ = placer.place(new Memo(placer.widget(Control::form)), row(Control::messageArea));
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->hide();
    memo_->setAccessibleName(QStringLiteral("Message"));
    ok_ = placer.button(Control::messageOkButton, [this] { hide(); });
    ok_->setAutoDefault(true); // Enter presses it, as Space does
    ok_->hide();
    // A widget shortcut fires only while its own widget has the focus, so the memo and OK each
    // need one.
    for (QWidget* part : {static_cast<QWidget*>(memo_), static_cast<QWidget*>(ok_)}) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), part);
        escape->setContext(Qt::WidgetShortcut);
        QObject::connect(escape, &QShortcut::activated, ok_, [this] { hide(); });
    }
}

void MessageArea::show(const QStringList& lines) {
    // OK, or Esc, gives the focus back: to the refused box where a message came while typing.
    QWidget* focus = QApplication::focusWidget();
    // A message that replaces another while OK or the memo has the focus keeps the earlier origin;
    // otherwise closing would lead back to a hidden control.
    if (focus && focus != ok_ && focus != memo_) focusOrigin_ = focus;
    memo_->setLines(lines);
    const QString text = lines.join('\n');
    memo_->setAccessibleDescription(text);
    ok_->setAccessibleDescription(text);
    memo_->show();
    ok_->show();
    memo_->endAbove(ok_->y() - memo_->y());
}

void MessageArea::present(const QStringList& lines) {
    show(lines);
    ok_->activateWindow();
    ok_->setFocus(Qt::OtherFocusReason);
}

void MessageArea::hide() {
    // Read before the parts are hidden, since hiding a focused widget takes the focus from it.
    const bool focusInside = ok_->hasFocus() || memo_->hasFocus();
    const QPointer<QWidget> origin = focusOrigin_;
    focusOrigin_ = nullptr;
    memo_->hide();
    ok_->hide();
    if (!focusInside) return;
    if (origin && origin->isVisible() && origin->isEnabled()) {
        origin->activateWindow();
        origin->setFocus(Qt::OtherFocusReason);
    }
}

void MessageArea::clear() {
    memo_->clearLines();
    memo_->hide();
}

void MessageArea::showGeneralHelp() {
    present({qs(generalHelpText()), qs(rangesHelpText(FormFace::window, fmt_))});
}

void MessageArea::showAbout() {
    QStringList lines;
    for (std::string_view line : aboutLines())
        lines << qs(line);
    present(lines << qs(rangesAboutText()));
}

} // namespace varelto
