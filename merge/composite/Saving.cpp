// Saving the composite: its bytes, and a write that never leaves the user with less than before.
// The new contents go to a temporary file beside the target, which takes the target's place by a
// rename only once every byte is written, flushed and closed.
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
#include <unistd.h>

namespace {
constexpr int STR_ERROR = 112;
constexpr int STR_SAVE_TITLE = 114;
constexpr int MSG_UNABLE_TO_OPEN = 1;
constexpr int MSG_UNABLE_TO_WRITE = 3;
constexpr int MSG_UNABLE_TO_CLOSE = 4;
constexpr int MSG_ALREADY_EXISTS = 7;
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

// Writes all `size` bytes, resuming after interruptions and partial writes.
bool WriteAll(int fd, const char* data, uint64_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<uint64_t>(n);
    }
    return true;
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
} // namespace

// Example: lines "a\r\r\n" and "b" (no line end) and "c\n", the second excluded:
// "a\r\n" "c\n" and the Ctrl-Z. Lines "x" (no end) and "y\n" after "w\r\n": "w\r\nx\r\ny\n".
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

    const std::string directory = DirectoryOf(target);
    std::string temp = directory + "/.vxmerge-composite-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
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
        written = WriteAll(fd, buffer.get(), size) && fsync(fd) == 0;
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
    fCompositeChanged = false;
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
