#include "merge/frame/StoredOptions.h"

#include "merge/engine/UserOptions.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/Trace.h"

#include <string>

namespace {
const QString kApplication = QStringLiteral("VXMERGE2");
const QString kOptions = QStringLiteral("Options");
} // namespace

void ReadUserOptions() {
    TRACE_FUNCTION("ReadUserOptions()");
    if (Profile::Test(kApplication, kOptions)) {
        TRACE_TEXT("Reading uoUserOptions from profile");
        QByteArray stored = Profile::Read(kApplication, kOptions);
        if (OptionsFromImage(std::string_view(stored.constData(), stored.size()), uoUserOptions))
            NormaliseStoredOptions(uoUserOptions);
        else
            TRACE_TEXT("Stored options have " + std::to_string(stored.size()) +
                       " bytes, not 96: ignored");
    }
    ReplaceProportionalFace(uoUserOptions.szFacename);
    TraceUserOptions(uoUserOptions);
}

void WriteUserOptions() {
    TRACE_FUNCTION("WriteUserOptions()");
    OptionsImage image = OptionsToImage(uoUserOptions);
    Profile::Write(kApplication, kOptions,
                   QByteArray(reinterpret_cast<const char*>(image.data()), image.size()));
}
