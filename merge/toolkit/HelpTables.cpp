/*
 * Holds the fixed mapping from windows and their controls or menu items to help panel numbers.
 * Lookups go through one table built on first use: the window id selects an entry, whose sub-table
 * is tried before its general panel. For example, Panel(110, 1) gives 402 from the shared dialog
 * sub-table, while Panel(110, 7) finds no entry there and gives 507. A result of 0 stands for no
 * help, so 0 cannot serve as a panel number.
 */
#include "merge/toolkit/HelpTables.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {
struct WindowHelp {
    int generalPanel;
    std::map<int, int> subTable; // control or menu item id -> panel
};

// Dialogs and command-line boxes share one sub-table: their OK and Cancel buttons lead to the
// panel on choosing files.
std::map<int, int> dialogSubTable() {
    return {{1, 402}, {2, 402}};
}

// The groups are written panel first, for reading, and turned round into item to panel: {404, {1,
// 13, 14}} becomes 1 -> 404, 13 -> 404 and 14 -> 404. Since emplace keeps an existing key, an item
// listed in two groups would stay with the earlier one.
std::map<int, int> mainFrameSubTable() {
    const std::pair<int, std::vector<int>> groups[] = {
        {402, {10}},
        {404, {1, 13, 14}},
        {409, {11, 12}},
        {410,
         {4, 401, 402, 41, 42, 431, 432, 433, 434, 441, 442, 443, 444, 451, 452, 461, 463, 471,
          473}},
        {508, {48}},
        {509, {49}},
        {407, {2, 20, 21, 22, 23, 24, 25, 26, 201, 202, 203, 204, 205, 206, 207}},
        {408, {3, 30, 31, 32, 33, 34, 35, 39, 40, 301}},
        {503, {36}},
        {504, {37}},
        {505, {38}},
        {405, {9, 32787, 90, 91, 92, 99}},
    };
    std::map<int, int> table;
    for (const auto& [panel, items] : groups)
        for (int item : items)
            table.emplace(item, panel);
    return table;
}

const std::map<int, WindowHelp>& helpTable() {
    // Being static and const, the table outlives each lookup, so the pointers that find() returns
    // into it stay valid.
    static const std::map<int, WindowHelp> table = {
        {1000, {401, mainFrameSubTable()}}, // main frame
        {100, {402, dialogSubTable()}},     // Open Files
        {110, {507, dialogSubTable()}},     // Save Composite As
        {130, {503, dialogSubTable()}},     // Set Colors
        {160, {504, dialogSubTable()}},     // Set Font
        {170, {502, dialogSubTable()}},     // colour help
        {180, {505, dialogSubTable()}},     // Set Tab Equivalent
        {210, {508, dialogSubTable()}},     // Add Lines
        {220, {509, dialogSubTable()}},     // Edit Line
        {80, {510, dialogSubTable()}},      // command-line boxes, by help id
        {81, {510, dialogSubTable()}},      {93, {510, dialogSubTable()}},
    };
    return table;
}

const WindowHelp* find(int windowId) {
    auto it = helpTable().find(windowId);
    return it == helpTable().end() ? nullptr : &it->second;
}
} // namespace

int HelpTables::SubTablePanel(int windowId, int controlId) {
    const WindowHelp* window = find(windowId);
    if (!window)
        return 0;
    auto it = window->subTable.find(controlId);
    return it == window->subTable.end() ? 0 : it->second;
}

int HelpTables::GeneralPanel(int windowId) {
    const WindowHelp* window = find(windowId);
    return window ? window->generalPanel : 0;
}

int HelpTables::Panel(int windowId, int controlId) {
    int panel = SubTablePanel(windowId, controlId);
    return panel ? panel : GeneralPanel(windowId);
}

std::vector<int> HelpTables::AllPanels() {
    std::vector<int> panels;
    for (const auto& [id, window] : helpTable()) {
        panels.push_back(window.generalPanel);
        for (const auto& [control, panel] : window.subTable)
            panels.push_back(panel);
    }
    // unique removes only neighbouring duplicates, so the sort must come first; 402, for one, is
    // collected from many windows.
    std::sort(panels.begin(), panels.end());
    panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
    return panels;
}
