#pragma once
// The message area: a memo over the form with an OK button lying over its last lines. It
// shows why a typed value was refused, a wait for the case file, the help texts and About;
// OK hides it. A message the user asked for (Help, About, a caption's help) takes the focus
// onto OK, where Enter, Space or Esc closes it and gives the focus back; one that comes while
// typing leaves the focus in the box, where Esc closes it (the window's Esc), and its OK gives
// the focus back to that box. Either way a screen reader finds the text as OK's
// description and the memo's.
//
//   message.show({"Waiting for another program ..."}); message.showAbout();

#include "model/format.h"
#include "ui/control_placer.h"
#include "ui/controls.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

namespace varelto {

class MessageArea {
  public:
    // fmt writes the amounts of the Help text's line on Today's ranges.
    MessageArea(ControlPlacer& placer, const LocaleFormat& fmt);
    MessageArea(const MessageArea&) = delete;
    MessageArea& operator=(const MessageArea&) = delete;

    // Shows the lines, the font condensed as little as it takes for them to end above OK.
    void show(const QStringList& lines);
    // The same, asked for by the user: the focus moves onto OK until the message closes.
    void present(const QStringList& lines);
    void hide();
    // Empties the memo and hides it, leaving OK as it was (Print).
    void clear();
    void showGeneralHelp();
    void showAbout();

    Memo* memo() const { return memo_; }
    QPushButton* okButton() const { return ok_; }

  private:
    LocaleFormat fmt_;
    Memo* memo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPointer<QWidget> focusOrigin_; // where the focus was when a message took it
};

} // namespace varelto
