// The command ids of the merge program: every menu item, accelerator and posted build outcome
// reaches the main frame as one of these.
#pragma once

constexpr int MID_FILE_MENU = 1;
constexpr int MID_VIEW_MENU = 2;
constexpr int MID_OPTIONS_MENU = 3;
constexpr int MID_EDIT_MENU = 4;
constexpr int MID_HELP_MENU = 9;
constexpr int MID_OPEN = 10;
constexpr int MID_SAVE = 11;
constexpr int MID_SAVEAS = 12;
constexpr int MID_REBUILD = 13;
constexpr int MID_EXIT = 14;
constexpr int MID_VIEW_FILEA = 20;
constexpr int MID_VIEW_FILEB = 21;
constexpr int MID_VIEW_COMPOSITE = 22;
constexpr int MID_NEXT_BLOCK = 23;
constexpr int MID_PREV_BLOCK = 24;
constexpr int MID_START_BLOCK = 25;
constexpr int MID_END_BLOCK = 26;
constexpr int MID_TOP_OF_FILE = 27;
constexpr int MID_BOTTOM_OF_FILE = 28;
constexpr int MID_IGNORE_LEADING = 30;
constexpr int MID_IGNORE_TRAILING = 31;
constexpr int MID_IGNORE_ALL = 32;
constexpr int MID_CASE_SENSITIVE = 33;
constexpr int MID_INTERLEAVE = 34;
constexpr int MID_SHOW_LINENUMBERS = 35;
constexpr int MID_SET_COLORS = 36;
constexpr int MID_SET_FONT = 37;
constexpr int MID_SET_TAB = 38;
constexpr int MID_SHOW_EXCLUDED = 39;
constexpr int MID_SHOW_INFOAREA = 40;
constexpr int MID_COPY = 41;
constexpr int MID_PASTE = 42;
constexpr int MID_INCLUDE_MENU = 43;
constexpr int MID_EXCLUDE_MENU = 44;
constexpr int MID_TOGGLE_MENU = 45;
constexpr int MID_MARK_MENU = 46;
constexpr int MID_UNMARK_MENU = 47;
constexpr int MID_ADD_LINES = 48;
constexpr int MID_EDIT_LINE = 49;
constexpr int MID_HELP_USING = 91;
constexpr int MID_HELP_CONTENTS = 92;
constexpr int MID_PRODUCT_INFO = 99;
constexpr int MID_INCLUDE_BLOCK = 431;
constexpr int MID_INCLUDE_LINE = 432;
constexpr int MID_INCLUDE_FILEA = 433;
constexpr int MID_INCLUDE_FILEB = 434;
constexpr int MID_EXCLUDE_BLOCK = 441;
constexpr int MID_EXCLUDE_LINE = 442;
constexpr int MID_EXCLUDE_FILEA = 443;
constexpr int MID_EXCLUDE_FILEB = 444;
constexpr int MID_TOGGLE_BLOCK = 451;
constexpr int MID_TOGGLE_LINE = 452;
constexpr int MID_MARK_BLOCK = 461;
constexpr int MID_MARK_LINE = 462;
constexpr int MID_MARK_ALL = 463;
constexpr int MID_UNMARK_BLOCK = 471;
constexpr int MID_UNMARK_LINE = 472;
constexpr int MID_UNMARK_ALL = 473;
constexpr int MID_HELP_INDEX = 32787;
constexpr int MID_HELP_GENERAL = 32788;
// Moving between differences (View menu, after the block commands).
constexpr int MID_NEXT_DIFFERENCE = 201;
constexpr int MID_PREV_DIFFERENCE = 202;
// Moving between the open conflicts of a merge against a base (View menu, after the differences).
constexpr int MID_NEXT_CONFLICT = 206;
constexpr int MID_PREV_CONFLICT = 207;
// Differences inside changed lines shown or not (Options menu, after the display options).
constexpr int MID_SHOW_INNER_DIFFERENCES = 301;
// Undo and redo of changes to the composite (Edit menu, before Copy).
constexpr int MID_UNDO = 401;
constexpr int MID_REDO = 402;
// Finding a text in the file shown (View menu, after the differences).
constexpr int MID_FIND = 203;
constexpr int MID_FIND_NEXT = 204;
constexpr int MID_FIND_PREVIOUS = 205;
