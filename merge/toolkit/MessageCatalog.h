// The numbered messages of the product's message catalog VXMERGE.MSG, with inserts %1 ... %9.
//
// The catalog is a UTF-8 text file, one message per line: the message number in decimal (leading
// zeros allowed), one blank or tab, then the text up to the end of the line (a final carriage
// return is dropped). Empty lines and lines that start with # are comments. In a text, %1 to %9
// stand for the inserts, %% is a percent sign and %n a line feed; any other % stays as it is.
// Lines that do not have this form, and message lines without text, are skipped; when a number
// occurs twice, its first line counts.
#pragma once
#include <string>
#include <vector>

// Message `number` with its inserts filled in; an insert the message does not name is dropped, a
// %k without insert k becomes empty, and inserts are never scanned for % themselves. When the
// catalog file or the message is missing, the string-table wording paired with that message is
// used, its %s / %d places taking the inserts in order: strings 83 to 89 for messages 0 to 6, 111
// for 7, 117 for 8 (which holds the program's name, so inserts 2 and 3 fill it), 64 to 70 for 9
// to 15, 96 and 97 for 16 and 17, 71 to 77 for 18 to 24. Any other missing message gives an empty
// text.
std::string GetMessage(int number, const std::vector<std::string>& inserts);

// Where the catalog is read from; an empty path means the default, VXMERGE.MSG in the program's
// data directory. The file is read at the first GetMessage after each call, then kept.
void SetCatalogPath(const std::string& path);
