#include "ui/first_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace varelto {

namespace {

// Watches the window's surface for its first exposure and the application for its first
// input event.
class FirstFrameWatch : public QObject {
  public:
    FirstFrameWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), surface_(window.windowHandle()), work_(std::move(work)) {
        if (surface_) surface_->installEventFilter(this);
        qApp->installEventFilter(this);
        if (surface_ && surface_->isExposed()) queue(); // its first frame is out already
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->isInputEvent()) {
            run(); // before the event is delivered
        } else if (watched == surface_ && event->type() == QEvent::Expose &&
                   surface_->isExposed()) {
            // The exposure's handling paints the frame and hands it to the screen; a call
            // posted now runs after that.
            queue();
        }
        return false;
    }

  private:
    void queue() {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] { run(); });
    }

    void run() {
        if (!work_) return;
        qApp->removeEventFilter(this);
        if (surface_) surface_->removeEventFilter(this);
        std::exchange(work_, nullptr)();
        deleteLater();
    }

    QPointer<QWindow> surface_;
    std::function<void()> work_;
    bool queued_ = false;
};

} // namespace

void runAfterFirstFrame(QWidget& window, std::function<void()> work) {
    new FirstFrameWatch(window, std::move(work));
}

} // namespace varelto
