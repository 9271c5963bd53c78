#pragma once
// The window's controls with the semantics its handlers are written against:
//   - assigning a spinner's position clamps it, does nothing when unchanged, and otherwise runs
//     the change handler before returning (its exceptions leave the assignment);
//   - assigning a box's text runs the change handler only when the text differs, and that run
//     is a dispatch point: its exception is shown there and the assignment returns normally;
//   - every user action (arrow, key, wheel, keystroke, paste, click) enters through the
//     Dispatcher, which shows any exception in the error box.
// Program-made changes of the Qt widgets happen under QSignalBlocker, so Qt's own signals only
// ever report the user.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

namespace varelto {

// The model's UTF-8 texts as Qt strings.
inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The layout's two system colours: the face of buttons and panels, and the menu background
// (the results box and the days' value).
QColor btnFace();
QColor menuColor();
// Paints the widget's background in the colour instead of its container's.
void fillBackground(QWidget* widget, const QColor& colour);

class Dispatcher {
  public:
    // Runs one event's handler and shows whatever exception leaves it.
    virtual void dispatch(const std::function<void()>& handler) = 0;

  protected:
    ~Dispatcher() = default;
};

// The error box's text: a full stop is added when the last character sorts after ".".
//   "File access denied" -> "File access denied."   "Done." -> "Done."
QString errorBoxText(const QString& message);

// A spinner is two arrow buttons; to a screen reader it is a spin button whose value is the
// shown value of its input ("120.00" for position 12000 at scale 100). Setting that value
// through the accessibility interface acts as arrow clicks to it would.
class Spinner : public QScrollBar {
  public:
    Spinner(Dispatcher& dispatcher, QWidget* parent);

    std::function<void()> onChange;
    // The shown value of a position, and its text (set by the window for its input).
    int scale = 1;
    std::function<QString(int position)> positionText;

    int position() const { return value(); }
    void setPosition(int position);
    // Ends the auto-repeat of a held arrow.
    void stopRepeat() { setRepeatAction(SliderNoAction); }
    // A position asked for from outside the program (an arrow, a key, assistive technology):
    // assigned, clamped, at a dispatch point.
    void request(int position);

  protected:
    // Left lowers and Right raises, as the arrows do (a plain scroll bar inverts them); the
    // wheel is not one of the spinner's actions.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void userAction();
    Dispatcher& dispatcher_;
};

// Every change of the text that is not the program's own (typing, paste, undo, a value set
// through the accessibility interface) runs onChange at a dispatch point.
class EditBox : public QLineEdit {
  public:
    EditBox(Dispatcher& dispatcher, QWidget* parent);

    std::function<void()> onChange;

    // A text the program writes into the box being typed in is selected, so that the next
    // key replaces it instead of extending it ("1" after emptying a weight, then 800).
    void assignText(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // A text wider than the box is drawn condensed, so that it shows whole.
    void fitText();
    Dispatcher& dispatcher_;
    int stretch_ = 100;
};

// A caption or value label. Auto-sized labels follow their text; right-aligned ones keep their
// right edge and grow to the left. A label with an onClick reacts to clicks, others ignore them.
class Label : public QLabel {
  public:
    Label(Dispatcher& dispatcher, QWidget* parent);

    std::function<void()> onClick;

    void setCaption(const QString& caption);
    // A value label read with what it is: its accessible name becomes "<spoken>, <text>"
    // ("Gross Returns Minus Costs, $16.23") and follows every new text.
    void setSpokenCaption(const QString& spoken);
    void setAutoSize(bool on) { autoSize_ = on; }
    void setRightAligned(bool on);
    // Re-fits the label to its text after its font or place changed.
    void fit();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A right-aligned text wider than the room left of its right edge is drawn condensed.
    void paintEvent(QPaintEvent* event) override;

  private:
    void updateSpokenName();
    Dispatcher& dispatcher_;
    QString spoken_;
    bool autoSize_ = false;
    bool rightAligned_ = false;
};

// Fitting a label measures its text, and the first measure in a font loads that font: the
// costliest part of building the window. While a hold is alive, labels note that they need
// fitting instead; fitWithin() fits those inside one container (all of them for nullptr), the
// end of the hold fits the rest.
//
//   FitHold hold; MainWindow form(fmt); form.scaleToScreen(); hold.fitWithin(panel); /* shown */
class FitHold {
  public:
    FitHold();
    ~FitHold();
    FitHold(const FitHold&) = delete;
    FitHold& operator=(const FitHold&) = delete;

    void fitWithin(const QWidget* container);

  private:
    friend class Label;
    std::vector<QPointer<Label>> pending_;
    FitHold* outer_;
};

// A multi-line text box addressed by lines.
class Memo : public QPlainTextEdit {
  public:
    explicit Memo(QWidget* parent);
    void clearLines();
    void addLine(const QString& line);
    void setLines(const QStringList& lines);
    QStringList lines() const;
    // Condenses the font, as little as it takes, so that the text ends above y (in the memo's
    // own coordinates): the OK button of the message area lies over the memo's last lines.
    void endAbove(int y);

  private:
    int count_ = 0;
};

} // namespace varelto
