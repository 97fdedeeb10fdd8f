/*
 * Turns an F1 key press anywhere in the application into a help panel for one window. The event
 * filter picks the panel from the open menu or from the widget that gets the key, using ids
 * attached to actions and widgets and the help tables. A panel number of 0 means no help
 * throughout, and the key then travels on to its receiver. Otherwise the help window shows the
 * panel and the key is consumed.
 */
#include "merge/toolkit/HelpKeyFilter.h"

#include "merge/toolkit/HelpTables.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/Trace.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {
const char kHelpIdProperty[] = "helpId";

// The sub-table's panel for the command id that `action` carries; 0 without one.
int itemPanel(const QAction* action, int windowId) {
    if (!action)
        return 0;
    // An action without data, or with data that does not convert to an int, counts as unmapped;
    // the flag keeps it from being looked up as id 0.
    bool isId = false;
    int id = action->data().toInt(&isId);
    return isId ? HelpTables::SubTablePanel(windowId, id) : 0;
}

void closeOpenMenus() {
    // Each close ends the innermost open menu; a popup that refuses to close ends the loop.
    QWidget* last = nullptr;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == last)
            break;
        last = popup;
        popup->close();
    }
}
} // namespace

HelpKeyFilter::HelpKeyFilter(QWidget& window, int windowId, HelpWindow& help)
    : QObject(&window), window_(&window), windowId_(windowId), help_(&help) {}

HelpKeyFilter* HelpKeyFilter::Install(QWidget& window, int windowId, HelpWindow& help) {
    auto* filter = new HelpKeyFilter(window, windowId, help);
    // On the application: F1 goes to the focused control or the open menu, which ignore it in
    // ways of their own; the application sees it before any of them.
    qApp->installEventFilter(filter);
    return filter;
}

int HelpKeyFilter::PanelForWidget(const QWidget* widget, const QWidget* window, int windowId) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant id = w->property(kHelpIdProperty);
        // The nearest id decides even when the sub-table lacks it: Panel then gives the general
        // panel, and ids further out are not tried.
        if (id.isValid())
            return HelpTables::Panel(windowId, id.toInt());
        if (w == window)
            break;
    }
    return HelpTables::GeneralPanel(windowId);
}

int HelpKeyFilter::PanelForMenu(const QMenu* menu, int windowId) {
    if (int panel = itemPanel(menu->activeAction(), windowId))
        return panel;
    // The walk starts at `menu` itself, whose own menuAction carries the pull-down's id, and stops
    // at the first parent that is not a menu, such as the menu bar.
    for (const QWidget* w = menu; w; w = w->parentWidget()) {
        const auto* outer = qobject_cast<const QMenu*>(w);
        if (!outer)
            break;
        if (int panel = itemPanel(outer->menuAction(), windowId))
            return panel;
    }
    return HelpTables::GeneralPanel(windowId);
}

bool HelpKeyFilter::ownsMenu(const QMenu* menu) const {
    for (const QWidget* w = menu; w; w = w->parentWidget())
        if (w == window_)
            return true;
    return false;
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Both pointers are QPointers and turn null when their widget is destroyed, so the filter goes
    // quiet if the help window ends first.
    if (event->type() != QEvent::KeyPress || !window_ || !help_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so it does not count as a modifier here.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    int panel = 0;
    if (const auto* menu = qobject_cast<const QMenu*>(widget); menu && ownsMenu(menu)) {
        // The panel must be found before the menus close, because it depends on the menu's active
        // item.
        panel = PanelForMenu(menu, windowId_);
        closeOpenMenus();
    } else if (widget->window() == window_) {
        panel = PanelForWidget(widget, window_, windowId_);
    }
    if (panel == 0)
        return false;
    TRACE_TEXT("F1 help, panel " + std::to_string(panel));
    help_->showPanel(panel);
    return true;
}
