// The program's string table: every fixed text of the merge program, by its numeric id.
#pragma once
#include <string>

// The text of string `id`, or an empty string when the table has no such id.
const char* LoadString(int id);

// printf-style fill of a string-table text that holds %s / %d places, in order.
std::string FormatString(int id, const std::string& insert);
