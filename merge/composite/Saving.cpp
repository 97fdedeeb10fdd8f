// Saving the composite: its bytes, and a write that never leaves the user with less than before.
// As a rule the new contents go to a temporary file beside the target, which takes the target's
// place by a rename only once every byte is written, flushed and closed. A rename gives the name a
// new file, though: where that would lose what the old file was (its other names, its owner or
// group, its extended attributes) or the directory takes no new file, the target is written in
// place instead, after a copy of its old contents was kept, which is put back on any failure.
#include "merge/composite/UndoHistory.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr int STR_ERROR = 112;
constexpr int STR_SAVE_TITLE = 114;
constexpr int MSG_UNABLE_TO_OPEN = 1;
constexpr int MSG_UNABLE_TO_WRITE = 3;
constexpr int MSG_UNABLE_TO_CLOSE = 4;
constexpr int MSG_ALREADY_EXISTS = 7;
constexpr int MSG_WRITE_UNDONE = 16; // unable to write, the old contents put back
constexpr int MSG_OLD_KEPT_IN = 17;  // unable to write, the old contents kept in another file
constexpr int kMaxLinkDepth = 40;

// The file the composite was last written to, as it was right after the save: after a save,
// saving to that same file again replaces it without asking, whatever name reaches it. A file
// changed since (written in place, linked, its mode changed) or a new file that got the same
// inode has another change time, and is asked about again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed = {};
    struct timespec modified = {};
    off_t size = -1;
};
FileIdentity lastWritten;

FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_ctim, st.st_mtim, st.st_size};
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsLastWritten(const struct stat& st) {
    const FileIdentity now = IdentityOf(st);
    return now.device == lastWritten.device && now.inode == lastWritten.inode &&
           SameTime(now.changed, lastWritten.changed) &&
           SameTime(now.modified, lastWritten.modified) && now.size == lastWritten.size;
}

MsgAnswer ShowSaveBox(void* owner, int titleId, int message, const std::string& fileName,
                      MsgButtons buttons, MsgIcon icon) {
    return ShowMessageBox({.owner = owner,
                           .title = LoadString(titleId),
                           .text = GetMessage(message, {fileName}),
                           .buttons = buttons,
                           .icon = icon,
                           .helpId = 0});
}

// The file that writing `path` would change: symbolic links are followed, so that the link stays
// and its target is replaced. A name that is no link is its own file.
std::string WrittenPath(std::string path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return path;
        link.resize(static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        if (link.front() != '/' && slash != std::string::npos)
            link = path.substr(0, slash + 1) + link;
        path = std::move(link);
    }
    return path;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all `size` bytes at `offset`, resuming after interruptions and partial writes.
bool WriteAt(int fd, const char* data, uint64_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<uint64_t>(n);
        offset += n;
    }
    return true;
}

// Copies the whole of file `from` into `to` at the same offsets; `copied` is its length. Any
// bytes of `to` past that length stay.
bool CopyContents(int from, int to, off_t& copied) {
    char block[1 << 16];
    for (copied = 0;;) {
        const ssize_t n = pread(from, block, sizeof block, copied);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAt(to, block, static_cast<uint64_t>(n), copied))
            return false;
        copied += n;
    }
}

// A file-size limit makes a write fail with EFBIG instead of ending the program with the user's
// work in it.
class IgnoreFileSizeSignal {
  public:
    IgnoreFileSizeSignal() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_);
    }
    ~IgnoreFileSizeSignal() { sigaction(SIGXFSZ, &old_, nullptr); }
    IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
    IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

  private:
    struct sigaction old_ = {};
};

// The permission bits a file created by an ordinary open would get.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Extended attributes (access control lists and security labels among them) stay with an inode;
// a new file would not have them.
bool HasExtendedAttributes(const std::string& path) {
    return listxattr(path.c_str(), nullptr, 0) > 0;
}

std::string TemporaryDirectory() {
    const char* tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// How writing in place ended: `message` 0 when saved, else the catalog message to show, with
// `keptIn` naming the copy of the old contents when they could not be put back.
struct InPlaceResult {
    int message = 0;
    std::string keptIn;
    struct stat saved = {};
};

// Writes `data` into the file `target` itself, so that it keeps its inode. Its old contents are
// first copied to a new file beside it, else in the temporary directory; without that copy it is
// not touched. On any failure the copy is written back, and removed once that worked: the file is
// never left shorter or mixed.
InPlaceResult WriteInPlace(const std::string& target, const char* data, uint64_t size) {
    InPlaceResult result;
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        result.message = MSG_UNABLE_TO_OPEN;
        return result;
    }
    IgnoreFileSizeSignal ignoreLimit;
    // The copy of the old contents at `copy`, a name pattern; -1, with nothing left behind, when
    // the file cannot be made there or the disk has no room for the contents.
    std::string copy;
    off_t oldSize = 0;
    auto keepCopy = [&](std::string name) {
        const int made = mkostemp(name.data(), O_CLOEXEC);
        if (made < 0)
            return -1;
        if (!CopyContents(fd, made, oldSize) || fsync(made) != 0) {
            close(made);
            unlink(name.c_str());
            return -1;
        }
        copy = std::move(name);
        return made;
    };
    int copyFd = keepCopy(DirectoryOf(target) + "/.vxmerge-backup-XXXXXX");
    if (copyFd < 0)
        copyFd = keepCopy(TemporaryDirectory() + "/vxmerge-backup-XXXXXX");
    if (copyFd < 0) {
        close(fd);
        result.message = MSG_UNABLE_TO_WRITE;
        return result;
    }

    // The new contents over the old ones, then the length: the blocks of the old contents stay
    // the file's until it is complete, so a full disk cannot take them away meanwhile.
    auto putBack = [&](int targetFd) {
        off_t restored = 0;
        return targetFd >= 0 && CopyContents(copyFd, targetFd, restored) && restored == oldSize &&
               ftruncate(targetFd, oldSize) == 0 && fsync(targetFd) == 0;
    };
    bool written = WriteAt(fd, data, size, 0) && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                   fsync(fd) == 0 && fstat(fd, &result.saved) == 0;
    bool restored = !written && putBack(fd);
    if (close(fd) != 0 && written) {
        written = false;
        const int again = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        restored = putBack(again);
        if (again >= 0)
            close(again);
    }
    if (!written) {
        result.message = restored ? MSG_WRITE_UNDONE : MSG_OLD_KEPT_IN;
        if (!restored)
            result.keptIn = copy;
    }
    close(copyFd);
    if (result.keptIn.empty())
        unlink(copy.c_str());
    return result;
}
} // namespace

// Example: lines "a\r\r\n" and "b" (no line end) and "c\n", the second excluded: "a\r\n" "c\n",
// and a Ctrl-Z after them when file A or B had one. Lines "x" (no end) and "y\n" after "w\r\n":
// "w\r\nx\r\ny\n".
uint64_t MergeEngine::FormatComposite(char* out) {
    uint64_t n = 0;
    auto put = [&](char c) {
        if (out)
            out[n] = c;
        ++n;
    };
    const char* lastEnd = "\n"; // line end of the nearest earlier line that had one
    bool lastHadNoEnd = false;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (fFlag[lt] & FLAG_EXCLUDED)
            continue;
        // A line without a line end is never joined to the next one.
        if (lastHadNoEnd)
            for (const char* e = lastEnd; *e; ++e)
                put(*e);
        lastHadNoEnd = true;
        bool afterCR = false;
        for (const char* p = pchLine[lt]; *p != CTRL_Z; ++p) {
            if (*p == '\r' && afterCR)
                continue;
            put(*p);
            if (*p == '\n') {
                lastEnd = afterCR ? "\r\n" : "\n";
                lastHadNoEnd = false;
                break;
            }
            afterCR = *p == '\r';
        }
    }
    if (fEndsWithCtrlZ)
        put(CTRL_Z);
    return n;
}

bool MergeEngine::SaveFile(const std::string& fileName, bool fSaveReplace) {
    TRACE_FUNCTION("MergeFrame::SaveFile(char*,bool)");
    // 1, 2. The whole composite in one buffer.
    const uint64_t size = FormatComposite(nullptr);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) {
        TRACE_TEXT("new failed.");
        return false;
    }
    FormatComposite(buffer.get());

    // 3, 4. An existing regular file is replaced only when allowed or confirmed; anything else
    // that stands under the name cannot be written.
    const std::string target = WrittenPath(fileName);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if ((!exists && errno != ENOENT) || (exists && !S_ISREG(st.st_mode))) {
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_OPEN, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    // Having saved once spares the question only for the file that save wrote: another existing
    // file the user never agreed to replace is asked about.
    if (exists && !fSaveReplace && !(fWritten && IsLastWritten(st)) &&
        ShowSaveBox(frameWindow(), STR_SAVE_TITLE, MSG_ALREADY_EXISTS, fileName, MsgButtons::YesNo,
                    MsgIcon::Query) != MsgAnswer::Yes)
        return false;

    // A file its owner made read-only is not replaced behind their back.
    if (exists && access(target.c_str(), W_OK) != 0) {
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_OPEN, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }

    // A new file under the name only when it can have all the old one had: one name, no
    // extended attributes, the same owner and group, in a directory that takes a new file.
    const std::string directory = DirectoryOf(target);
    bool inPlace = exists && (st.st_nlink > 1 || HasExtendedAttributes(target));
    std::string temp = directory + "/.vxmerge-composite-XXXXXX";
    int fd = -1;
    if (!inPlace) {
        fd = mkostemp(temp.data(), O_CLOEXEC);
        struct stat made;
        if (fd >= 0 && exists &&
            (fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid)) {
            close(fd);
            unlink(temp.c_str());
            fd = -1;
        }
        inPlace = fd < 0 && exists;
    }
    if (inPlace) {
        const InPlaceResult result = WriteInPlace(target, buffer.get(), size);
        if (result.message != 0) {
            ShowMessageBox({.owner = frameWindow(),
                            .title = LoadString(STR_ERROR),
                            .text = GetMessage(result.message, {fileName, result.keptIn}),
                            .buttons = MsgButtons::Ok,
                            .icon = MsgIcon::Error,
                            .helpId = 0});
            return false;
        }
        setCompositeChanged(false);
        undoHistory.markSaved();
        fWritten = true;
        lastWritten = IdentityOf(result.saved);
        return true;
    }
    if (fd < 0) {
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_OPEN, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode());

    // 5. Write and flush to the disk.
    bool written;
    {
        IgnoreFileSizeSignal ignoreLimit;
        written = WriteAt(fd, buffer.get(), size, 0) && fsync(fd) == 0;
    }
    if (!written) {
        close(fd);
        unlink(temp.c_str());
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_WRITE, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    // 6. Close, then put the new file in the old one's place.
    struct stat newFile;
    const bool opened = fstat(fd, &newFile) == 0;
    if (close(fd) != 0) {
        unlink(temp.c_str());
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_CLOSE, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        ShowSaveBox(frameWindow(), STR_ERROR, MSG_UNABLE_TO_WRITE, fileName, MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    if (const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }

    // 7.
    setCompositeChanged(false);
    undoHistory.markSaved();
    fWritten = true;
    // The rename changed the file's change time: it is read after it, from the file that is now
    // under the name, and kept only when that is still the file just written.
    struct stat saved;
    const bool identified = opened && stat(target.c_str(), &saved) == 0 &&
                            saved.st_dev == newFile.st_dev && saved.st_ino == newFile.st_ino;
    lastWritten = identified ? IdentityOf(saved) : FileIdentity{};
    return true;
}
