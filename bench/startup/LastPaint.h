// Ends a probe once its window has settled: after every paint it notes the time, and when no
// widget has painted for half a second it prints the time of the last paint (nanoseconds of the
// monotonic clock, which the benchmark that started it shares) and ends the process. The time
// to the last repaint, then, not to the first paint or the mapping of the window.
#pragma once
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

class LastPaint : public QObject {
  public:
    // `counts` says whether a paint of that widget is one of the window's (for the merge
    // program: only once the comparison is built).
    explicit LastPaint(std::function<bool(QObject*)> counts) : counts_(std::move(counts)) {
        qApp->installEventFilter(this);
        quiet_.setSingleShot(true);
        quiet_.setInterval(500);
        QObject::connect(&quiet_, &QTimer::timeout, [this] {
            std::printf("%lld\n", static_cast<long long>(last_));
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && counts_(watched))
            // Queued: runs once this paint, the others of the same update and the flush of the
            // window's contents to the server are done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    last_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
                    quiet_.start();
                },
                Qt::QueuedConnection);
        return false;
    }

  private:
    std::function<bool(QObject*)> counts_;
    QTimer quiet_;
    long long last_ = 0;
};
