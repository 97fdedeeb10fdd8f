/*
 * Searches an ordered list of directories for the help file and returns the first readable match
 * as an absolute path. The overload without arguments gathers the process's own places and hands
 * them to the three-argument search, which reads no environment variable itself.
 */
#include "merge/toolkit/HelpFile.h"

#include "merge/toolkit/ProductFiles.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The help file inside `dir` (relative directories count from `currentDir`), when it is there.
QString lookIn(const QString& currentDir, const QString& dir) {
    // An absolute `dir` comes back unchanged from absoluteFilePath: with currentDir /work, the
    // entry docs becomes /work/docs, while /opt/help stays /opt/help.
    QFileInfo file(QDir(currentDir).absoluteFilePath(dir), HelpFile::Name());
    if (!file.isFile() || !file.isReadable())
        return {};
    return QDir::cleanPath(file.absoluteFilePath());
}
} // namespace

QString HelpFile::Name() {
    return QStringLiteral("vxmerge.hlp");
}

QStringList HelpFile::DataDirectories() {
    return {QString::fromStdString(ProductDataDir())};
}

QString HelpFile::Find(const QString& currentDir, const QString& helpPath,
                       const QStringList& dataDirs) {
    TRACE_FUNCTION("HelpFile::Find(const QString&,const QString&,const QStringList&)");
    QStringList places{currentDir};
    places << helpPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    places << dataDirs;
    // Order decides between several copies, so a file in the current directory hides one in the
    // data directories.
    for (const QString& dir : places) {
        QString found = lookIn(currentDir, dir);
        if (!found.isEmpty()) {
            TRACE_TEXT("Help file found: " + found.toStdString());
            return found;
        }
    }
    return {};
}

QString HelpFile::Find() {
    return Find(QDir::currentPath(), qEnvironmentVariable("HELP"), DataDirectories());
}

std::string HelpFile::MissingText() {
    return FormatString(94, Name().toStdString());
}
