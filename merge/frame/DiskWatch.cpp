/*
 * Tells whether two files on disk are still as they were, by comparing stat() snapshots. The
 * watcher's signals carry no verdict: they only run check(), which takes new snapshots and
 * decides. Each entry keeps two: taken, the base state() measures against, and seen, the base for
 * the next changed(). watch() sets both, acceptWrite() moves both, check() moves only seen, and
 * stop() clears them.
 */
#include "merge/frame/DiskWatch.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
QString pathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
} // namespace

bool DiskWatch::Fingerprint::operator==(const Fingerprint& other) const {
    if (exists != other.exists)
        return false;
    // Two absent files are equal whatever the other fields hold.
    return !exists ||
           (device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

DiskWatch::Fingerprint DiskWatch::Take(const std::string& path) {
    struct stat st;
    // stat() follows symbolic links, so a link gets the fingerprint of its target. Any failure, a
    // refused directory as much as a missing file, counts as not existing.
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

DiskWatch::State DiskWatch::Compare(const Fingerprint& taken, const Fingerprint& now) {
    if (!now.exists)
        return taken.exists ? State::Deleted : State::Unchanged;
    return now == taken ? State::Unchanged : State::Changed;
}

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DiskWatch::check);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::check);
}

void DiskWatch::watch(const std::string& fileA, const std::string& fileB) {
    stop();
    const std::string paths[2] = {fileA, fileB};
    for (int side = 0; side < 2; ++side) {
        Entry& entry = entries_[side];
        entry.path = paths[side];
        struct stat st;
        entry.watched =
            !entry.path.empty() && stat(entry.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        entry.taken = entry.seen = entry.watched ? Take(entry.path) : Fingerprint{};
        if (entry.watched)
            watcher_.addPath(QFileInfo(pathText(entry.path)).absolutePath());
    }
    rewatch();
}

void DiskWatch::stop() {
    // removePaths() prints a warning for an empty list, hence the tests.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    for (Entry& entry : entries_)
        entry = Entry{};
}

// The same file is the same device and inode, whatever names lead to it.
void DiskWatch::acceptWrite(const std::string& path) {
    const Fingerprint written = Take(path);
    if (!written.exists)
        return;
    for (Entry& entry : entries_) {
        if (!entry.watched)
            continue;
        const Fingerprint now = Take(entry.path);
        // Moving seen as well keeps the watcher's late report of this write from raising
        // changed().
        if (now.exists && now.device == written.device && now.inode == written.inode)
            entry.taken = entry.seen = now;
    }
    rewatch();
}

DiskWatch::State DiskWatch::state(FileNumber side) const {
    // Looks afresh without touching seen, so asking does not use up a pending changed().
    const Entry& entry = entries_[side];
    return entry.watched ? Compare(entry.taken, Take(entry.path)) : State::Unchanged;
}

void DiskWatch::check() {
    bool different = false;
    for (Entry& entry : entries_) {
        if (!entry.watched)
            continue;
        const Fingerprint now = Take(entry.path);
        if (now == entry.seen)
            continue;
        // A new file under the name (a rename over it, or deleted and written again): the
        // watcher may still hold the old one.
        const QString path = pathText(entry.path);
        if (now.exists && (now.device != entry.seen.device || now.inode != entry.seen.inode) &&
            watcher_.files().contains(path))
            watcher_.removePath(path);
        // Only seen moves, so one change is announced once, while state() goes on comparing with
        // taken until watch() or acceptWrite() sets a new base.
        entry.seen = now;
        different = true;
    }
    rewatch();
    // Emitted after the loop and rewatch(), so a slot may call watch() or stop() without pulling
    // the entries from under them.
    if (different)
        emit changed();
}

// Every watched file that exists is watched under its name: one replaced or deleted is let go by
// the watcher, one removed by check() is taken up again.
void DiskWatch::rewatch() {
    const QStringList watchedFiles = watcher_.files();
    for (const Entry& entry : entries_) {
        const QString path = pathText(entry.path);
        if (entry.watched && !watchedFiles.contains(path) && QFileInfo::exists(path))
            watcher_.addPath(path);
    }
}
