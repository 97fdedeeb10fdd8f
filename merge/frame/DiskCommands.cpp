// File A and file B on disk after the comparison read them: their state is taken as they are
// read, and a change from outside (a write, a rename over the name, a deletion) brings the notice
// above the view. Its Reload is Rebuild (13): the files read again, after the question every
// rebuild asks when the composite has changes. A deleted file leaves the comparison as it is.
#include "merge/engine/LineTables.h"
#include "merge/frame/DiskNotice.h"
#include "merge/frame/DiskWatch.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/NameText.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QStringList>

namespace {
constexpr int STR_FILE_CHANGED = 171;
constexpr int STR_FILE_DELETED = 172;
} // namespace

// The state is taken before the files are read, so that a write while they are read shows as a
// change.
void MergeFrame::makeTables() {
    diskWatch->watch(files[FILE_A], files[FILE_B]);
    diskNotice->showNotice(QString(), false);
    MakeTables();
}

void MergeFrame::acceptOwnWrite() {
    if (files[COMPOSITE].empty())
        return;
    diskWatch->acceptWrite(files[COMPOSITE]);
    showDiskNotice();
}

void MergeFrame::showDiskNotice() {
    TRACE_FUNCTION("MergeFrame::showDiskNotice()");
    if (!fTablesValid)
        return;
    QStringList lines;
    bool canReload = true;
    for (FileNumber side : {FILE_A, FILE_B}) {
        const DiskWatch::State state = diskWatch->state(side);
        if (state == DiskWatch::State::Unchanged)
            continue;
        const bool deleted = state == DiskWatch::State::Deleted;
        canReload = canReload && !deleted;
        TRACE_TEXT(std::string("file ") + (side == FILE_A ? "A" : "B") +
                   (deleted ? " deleted" : " changed"));
        const std::string name = NameToText(titles[side]).toStdString();
        lines << QString::fromUtf8(FormatString(deleted ? STR_FILE_DELETED : STR_FILE_CHANGED,
                                                {side == FILE_A ? "A" : "B", name}));
    }
    diskNotice->showNotice(lines.join(QLatin1Char(' ')), canReload && !lines.isEmpty());
}
