// F1 help for a window, its controls and its menus.
//
// Installed for a window (a dialog, a message box or the main frame) with the window's id in the
// help tables, the filter answers F1:
// - pressed in the window: the panel of the focused control by the window's sub-table. A control
//   names itself with the property "helpId" (an int); a control without it counts as the nearest
//   enclosing widget that has one. Without any id, or with an id the sub-table does not map, the
//   window's general panel.
// - pressed while one of the window's menus is open (a menu whose chain of parents leads to the
//   window, as QMenuBar::addMenu makes it): the panel of the hovered item. Menu items carry their
//   command id as their action's data() (an int), pull-downs and cascades on their menuAction().
//   An item the sub-table does not map counts as its menu, that menu as the menu it hangs in,
//   and so on up to the window's general panel. The menus are closed.
// Shift+F1 and F1 with other modifiers are left alone.
#pragma once
#include <QObject>
#include <QPointer>

class HelpWindow;
class QMenu;
class QWidget;

class HelpKeyFilter : public QObject {
  public:
    // Installs F1 help for `window`, window `windowId` of the help tables, shown in `help`. The
    // filter belongs to `window` and ends with it.
    static HelpKeyFilter* Install(QWidget& window, int windowId, HelpWindow& help);

    // The panel F1 shows for `widget`, a widget inside window `windowId`, or the window itself.
    static int PanelForWidget(const QWidget* widget, const QWidget* window, int windowId);
    // The panel F1 shows while `menu`, a menu of window `windowId`, is open.
    static int PanelForMenu(const QMenu* menu, int windowId);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HelpKeyFilter(QWidget& window, int windowId, HelpWindow& help);
    // True when `menu` hangs, directly or through other menus and the menu bar, in the window.
    bool ownsMenu(const QMenu* menu) const;

    QPointer<QWidget> window_;
    int windowId_;
    QPointer<HelpWindow> help_;
};
