// The floor of any Qt program here: start, open an empty window, paint it, end.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdlib>

namespace {
class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaint probe;
    app.installEventFilter(&probe);
    QWidget window;
    window.resize(960, 680);
    window.show();
    return app.exec() == 0 ? 1 : 1; // the window was never painted
}
