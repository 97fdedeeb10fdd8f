/*
 * Moves the user's options between the program's globals and the profile. Reading and writing
 * share the same keys and the same image conversion, so what one run stores the next can load. One
 * reader changes the globals and checks the face against the installed fonts; the other works on a
 * copy and can run before Qt.
 */
#include "merge/frame/StoredOptions.h"

#include "merge/engine/UserOptions.h"
#include "merge/toolkit/DisplayFont.h"
#include "merge/toolkit/Profile.h"
#include "merge/toolkit/Trace.h"

#include <string>

namespace {
const QString kApplication = QStringLiteral("VXMERGE2");
const QString kOptions = QStringLiteral("Options");
const QString kInnerDifferences = QStringLiteral("InnerDifferences");
const QString kConflictColour = QStringLiteral("ConflictColour");
} // namespace

void ReadUserOptions() {
    TRACE_FUNCTION("ReadUserOptions()");
    if (Profile::Test(kApplication, kOptions)) {
        TRACE_TEXT("Reading uoUserOptions from profile");
        QByteArray stored = Profile::Read(kApplication, kOptions);
        // The length is passed explicitly because the binary image may hold zero bytes.
        if (OptionsFromImage(std::string_view(stored.constData(), stored.size()), uoUserOptions))
            NormaliseStoredOptions(uoUserOptions);
        else
            TRACE_TEXT("Stored options have " + std::to_string(stored.size()) +
                       " bytes, not 96: ignored");
    }
    // Runs even when nothing was stored, so a face set beforehand is checked too, and before the
    // trace, which then shows the face in use.
    ReplaceProportionalFace(uoUserOptions.szFacename);
    TraceUserOptions(uoUserOptions);
    if (Profile::Test(kApplication, kInnerDifferences))
        fShowInnerDifferences = Profile::Read(kApplication, kInnerDifferences).trimmed() != "0";
    TRACE_TEXT(std::string("fShowInnerDifferences is ") + (fShowInnerDifferences ? "1" : "0"));
    if (Profile::Test(kApplication, kConflictColour)) {
        bool number = false;
        const int code = Profile::Read(kApplication, kConflictColour).trimmed().toInt(&number);
        // Keeps the code within the sixteen colours: a stored 18 (0x12) becomes 2, red.
        if (number)
            conflictColour = static_cast<uint8_t>(code & 0x0F);
    }
    TRACE_TEXT("conflictColour is " + std::to_string(conflictColour));
}

userOptions StoredUserOptions(userOptions options) {
    if (!Profile::Test(kApplication, kOptions))
        return options;
    const QByteArray stored = Profile::Read(kApplication, kOptions);
    // Must normalise just as ReadUserOptions does, or StartupBuild::adopt() finds the options
    // different and discards its tables.
    if (OptionsFromImage(std::string_view(stored.constData(), stored.size()), options))
        NormaliseStoredOptions(options);
    return options;
}

void WriteUserOptions() {
    TRACE_FUNCTION("WriteUserOptions()");
    OptionsImage image = OptionsToImage(uoUserOptions);
    Profile::Write(kApplication, kOptions,
                   QByteArray(reinterpret_cast<const char*>(image.data()), image.size()));
    Profile::WriteText(kApplication, kInnerDifferences,
                       fShowInnerDifferences ? QStringLiteral("1") : QStringLiteral("0"));
    Profile::WriteText(kApplication, kConflictColour, QString::number(conflictColour));
}
