// Watching file A and file B on disk after the comparison read them. The state of each file is
// taken when it is read (its device, inode, size and modification time); a file whose state differs
// later was changed (written, or replaced by a rename over its name) or deleted. A file the program
// wrote itself (the composite saved over file A or file B) is taken again after the write: that is
// no change from outside.
//
// The files and their directories are watched with QFileSystemWatcher, which loses a file that was
// replaced or deleted, so the file is watched again whenever it exists; the directory catches a new
// file of the same name. Every report is checked against the file's state, so a report about other
// files of the directory, or about the program's own write, changes nothing. check() may also be
// called at any time (the frame calls it when its window is activated).
#pragma once
#include "merge/engine/LineTables.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <ctime>
#include <string>
#include <sys/types.h>

class DiskWatch : public QObject {
    Q_OBJECT
  public:
    enum class State { Unchanged, Changed, Deleted };

    // What stat() says of a file: enough to tell a write, a replacement and a deletion.
    struct Fingerprint {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified = {};
        bool operator==(const Fingerprint& other) const;
    };
    static Fingerprint Take(const std::string& path);
    // The state of a file taken as `taken` that is `now` now.
    static State Compare(const Fingerprint& taken, const Fingerprint& now);

    explicit DiskWatch(QObject* parent = nullptr);

    // Takes the state of file A and file B now and watches them; earlier files are let go. A file
    // that is not a regular file (/dev/null for a side with no file) is not watched.
    void watch(const std::string& fileA, const std::string& fileB);
    // Stops watching (no comparison).
    void stop();
    // The program has written `path`: a watched file that is now the same file is taken again.
    void acceptWrite(const std::string& path);
    // State of file A (FILE_A) or file B (FILE_B) now, compared with when it was taken.
    State state(FileNumber side) const;
    // Looks at both files now; emits changed() when either is not as it was at the last look.
    void check();

  signals:
    // A watched file is not as it was at the last look: changed, replaced, deleted or back.
    void changed();

  private:
    struct Entry {
        std::string path;
        bool watched = false;
        Fingerprint taken; // when the comparison read it, or the program last wrote it
        Fingerprint seen;  // at the last look
    };
    void rewatch();

    QFileSystemWatcher watcher_;
    Entry entries_[2];
};
