// Enter and a double click on an item of a list box, told apart from Qt's own activation (which
// a single click can trigger on some styles, and which would also press a dialog's default
// button).
#pragma once
#include <initializer_list>

class QEvent;
class QListWidget;
class QObject;

// For an event filter installed on each list and its viewport: the list of `lists` on which
// `event` is Enter or a left double click on an item (that item becomes current), else null.
QListWidget* EnteredList(QObject* watched, QEvent* event,
                         std::initializer_list<QListWidget*> lists);
