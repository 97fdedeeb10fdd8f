// The floor for a Qt program that shows a file: start, open a window of the merge program's size
// with a one-line text view in its fixed-width font, paint it, end (LastPaint.h).
#include "bench/startup/LastPaint.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LastPaint probe([](QObject* watched) { return watched->isWidgetType(); });
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.setPlainText(QStringLiteral("int main() { return 0; }"));
    view.resize(960, 680);
    view.show();
    app.exec();
    return 1; // the window never settled
}
