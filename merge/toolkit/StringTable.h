// The program's string table: every fixed text of the merge program, by its numeric id.
#pragma once
#include <string>
#include <vector>

// The text of string `id`, or an empty string when the table has no such id.
const char* LoadString(int id);

// `text` with its %s and %d places filled, in order, by `inserts` (numbers come already written
// in decimal). A place without an insert becomes empty; inserts are copied as they are, never
// scanned for places themselves; any other character, a lone % included, stays as it is.
std::string FillPlaces(const std::string& text, const std::vector<std::string>& inserts);

// String `id` with its first place filled by `insert`.
std::string FormatString(int id, const std::string& insert);

// String `id` with its places filled by `inserts`, in order.
std::string FormatString(int id, const std::vector<std::string>& inserts);
