// Finding the program's help file, vxmerge.hlp.
#pragma once
#include <QString>
#include <QStringList>

#include <string>

namespace HelpFile {
// The help file's name, as it is looked for.
QString Name();

// The program's data directory: the installation's <program directory>/../share/vxmerge, or the
// sources' data directory for a program run from its build tree.
QStringList DataDirectories();

// The help file in the first of these places that holds it as a readable regular file: the
// directory `currentDir`, each directory of `helpPath` (directories separated by ':'; empty
// entries are skipped; relative ones count from `currentDir`), then each of `dataDirs`. Returns
// its path, or an empty string when no place holds it.
QString Find(const QString& currentDir, const QString& helpPath, const QStringList& dataDirs);

// Find() for this process: the current directory, the environment variable HELP and
// DataDirectories().
QString Find();

// The text of the box that reports a missing help file: string 94 naming the file.
std::string MissingText();
} // namespace HelpFile
