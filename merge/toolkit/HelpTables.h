// The help tables: which help panel belongs to a window and to each menu item or control in it.
//
// A window (by its window id) has a sub-table and a general panel. The sub-table maps the ids of
// the window's menu items or controls to panels; anything it does not map gets the window's
// general panel. Message boxes are looked up by their help id as windows of their own.
#pragma once
#include <vector>

namespace HelpTables {
// Window ids of the tables that other code refers to.
inline constexpr int kMainFrame = 1000;

// The panel for control or menu item `controlId` in window `windowId`: the sub-table's panel, or
// the window's general panel when the sub-table has no entry for the control. 0 when the window
// has no help at all.
int Panel(int windowId, int controlId);

// The general panel of window `windowId`; 0 when the window has no help.
int GeneralPanel(int windowId);

// The sub-table's own panel for `controlId` in window `windowId`, without falling back to the
// general panel; 0 when the sub-table (or the window) has no entry for it.
int SubTablePanel(int windowId, int controlId);

// Every panel that the tables name, each once, in ascending order.
std::vector<int> AllPanels();
} // namespace HelpTables
