#pragma once
// The window's controls as drawing surfaces with one way in for the user:
//   - every user action (arrow, key, wheel, keystroke, paste, click) enters through the
//     Dispatcher, which shows any exception in the error box;
//   - a spinner passes the position asked for on (onRequest) and a box its changed text
//     (onChange); what they then show is drawn from outside (showPosition, showText), the
//     chain of a change being the screen model's (screen/form_state.h).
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

// Steps the widget's font down from `full`, 5 % at a time to smallestPercent of it at most,
// until fits() holds: titles or figures that keep to their room before they shorten or scroll.
void shrinkFontToFit(QWidget* widget, const QFont& full, int smallestPercent,
                     const std::function<bool()>& fits);

// From now on a screen reader hears each drop-down made after this by its accessible name (or
// its label), its current choice as its value.
void nameDropDownsByTheirLabels();

// The error box's text: a full stop is added when the last character sorts after ".".
//   "File access denied" -> "File access denied."   "Done." -> "Done."
QString errorBoxText(const QString& message);

// A spinner is two arrow buttons; to a screen reader it is a spin button whose value is the
// shown value of its input ("120.00" for position 12000 at scale 100). Setting that value
// through the accessibility interface acts as arrow clicks to it would.
class Spinner : public QScrollBar {
  public:
    Spinner(Dispatcher& dispatcher, QWidget* parent);

    // A position asked for (an arrow, a key, assistive technology), at a dispatch point.
    std::function<void(int position)> onRequest;
    // The shown value of a position, and its text (set by the window for its input).
    int scale = 1;
    std::function<QString(int position)> positionText;

    int position() const { return value(); }
    // Shows the position (clamped), telling no handler.
    void showPosition(int position);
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

    // Shows a text the program wrote, telling no handler. Written into the box being typed in,
    // it is selected, so that the next key replaces it instead of extending it ("1" after
    // emptying a weight, then 800).
    void showText(const QString& text);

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
