// The numbered messages of the product's message catalog VXMERGE.MSG, with inserts %1 ... %9.
#pragma once
#include <string>
#include <vector>

// Message `number` with its inserts filled in. When the catalog file or the message is missing,
// the string-table wording paired with that message is used.
std::string GetMessage(int number, const std::vector<std::string>& inserts);

// Where the catalog is read from; by default the program's data directory.
void SetCatalogPath(const std::string& path);
