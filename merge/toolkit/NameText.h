// File names are bytes; controls show text. These two functions carry a name between the two
// without losing a byte, whatever encoding the name was written in.
//
// Every valid UTF-8 sequence of a name becomes its character. Every other byte (0x80 to 0xFF that
// does not begin a valid sequence) becomes the lone surrogate U+DC80 ... U+DCFF, which no valid
// text contains, and turns back into that byte. Example: "a\xE9.c" (Latin-1) shows as
// "a" U+DCE9 ".c" and is given back as "a\xE9.c".
#pragma once
#include <QString>

#include <string>

// The text that shows the file name `name`.
QString NameToText(const std::string& name);

// The file name that `text` shows: the inverse of NameToText. A character that NameToText never
// gives (any other lone surrogate) becomes U+FFFD in UTF-8.
std::string TextToName(const QString& text);
