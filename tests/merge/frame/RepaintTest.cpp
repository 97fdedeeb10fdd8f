// A paint of the text view is the only paint it brings: the bar and the marker column are painted
// again only when what they show moved, and the focus coming to the view repaints nothing.
#include "FrameFixture.h"
#include "merge/views/BarCanvas.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>

#include <map>

namespace {
class PaintCounter : public QObject {
  public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int of(QObject* widget) const {
        const auto it = paints.find(widget);
        return it == paints.end() ? 0 : it->second;
    }
    std::map<QObject*, int> paints;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

class RepaintTest : public FrameTest {
  protected:
    // Lets every paint that is due happen.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(RepaintTest, PaintOfTheViewBringsNoOtherPaint) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 100; ++i) {
        a.push_back("line " + std::to_string(i));
        b.push_back(i % 10 == 0 ? "other " + std::to_string(i) : a.back());
    }
    open(Lines(a), Lines(b));
    settle();
    TextCanvas& view = *frame->textCanvas;
    {
        PaintCounter counter;
        view.viewport()->update();
        settle();
        EXPECT_EQ(counter.of(view.viewport()), 1);
        EXPECT_EQ(counter.of(frame->barCanvas), 0);
        EXPECT_EQ(counter.of(frame->cursorCanvas), 0);
        EXPECT_EQ(counter.of(frame->cursorCanvas->cursor), 0);
    }
    {
        PaintCounter counter;
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&view, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&view, &in);
        settle();
        EXPECT_EQ(counter.of(&view), 0);
        EXPECT_EQ(counter.of(view.viewport()), 0);
    }
    {
        // Scrolled, the view shows other lines: the bar's markers move with it.
        const std::vector<BarCanvas::Graphic> before = frame->barCanvas->markers();
        PaintCounter counter;
        press(Qt::Key_PageDown);
        settle();
        EXPECT_NE(frame->barCanvas->markers(), before);
        EXPECT_GE(counter.of(frame->barCanvas), 1);
    }
}
} // namespace
