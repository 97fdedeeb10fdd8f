/*
 * Tells which of the given lists an event enters, by Return, Enter or a left double click on an
 * item, and gives null for other events. The lists must not be null, as each one compared may be
 * asked for its viewport.
 */
#include "merge/toolkit/ListEnter.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

QListWidget* EnteredList(QObject* watched, QEvent* event,
                         std::initializer_list<QListWidget*> lists) {
    for (QListWidget* list : lists) {
        if (watched == list && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter ? list : nullptr;
        }
        // A list widget's mouse events go to its viewport, and the position is in viewport
        // coordinates, as itemAt expects.
        if (watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list->itemAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || !item)
                return nullptr;
            list->setCurrentItem(item);
            return list;
        }
    }
    return nullptr;
}
