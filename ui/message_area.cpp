#include "ui/message_area.h"

#include "screen/help_texts.h"

#include <QPushButton>

namespace varelto {

MessageArea::MessageArea(ControlPlacer& placer) {
    memo_ = placer.place(new Memo(placer.widget(Control::form)), row(Control::messageArea));
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->hide();
    ok_ = placer.button(Control::messageOkButton, [this] { hide(); });
    ok_->hide();
}

void MessageArea::show(const QStringList& lines) {
    memo_->setLines(lines);
    memo_->show();
    ok_->show();
    memo_->endAbove(ok_->y() - memo_->y());
}

void MessageArea::hide() {
    memo_->hide();
    ok_->hide();
}

void MessageArea::clear() {
    memo_->clearLines();
    memo_->hide();
}

void MessageArea::showGeneralHelp() {
    show({qs(generalHelpText())});
}

void MessageArea::showAbout() {
    QStringList lines;
    for (std::string_view line : aboutLines())
        lines << qs(line);
    show(lines);
}

} // namespace varelto
