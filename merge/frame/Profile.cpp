/*
 * Keeps values in an INI file through QSettings and moves the user options to and from it as one
 * block of bytes. Test, Read and Write each open their own QSettings on the current Path(), so a
 * path set by SetPath counts from the next call on.
 */
#include "merge/frame/Profile.h"

#include "merge/frame/Trace.h"
#include "merge/frame/UserOptions.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
QString& profilePath() {
    static QString path;
    return path;
}

QString settingsKey(const QString& application, const QString& key) {
    // QSettings takes the part before the slash as the INI section: "VXMERGE2/Options" is the key
    // Options in section [VXMERGE2].
    return application + QLatin1Char('/') + key;
}

const QString kApplication = QStringLiteral("VXMERGE2");
const QString kOptions = QStringLiteral("Options");
} // namespace

QString Profile::Path() {
    if (profilePath().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/vxmerge.ini");
    return profilePath();
}

void Profile::SetPath(const QString& path) {
    profilePath() = path;
}

bool Profile::Test(const QString& application, const QString& key) {
    QSettings settings(Path(), QSettings::IniFormat);
    return settings.contains(settingsKey(application, key));
}

QByteArray Profile::Read(const QString& application, const QString& key) {
    QSettings settings(Path(), QSettings::IniFormat);
    // A missing key reads as an empty array, just as an empty value does; only Test tells them
    // apart.
    return settings.value(settingsKey(application, key)).toByteArray();
}

void Profile::Write(const QString& application, const QString& key, const QByteArray& value) {
    QSettings settings(Path(), QSettings::IniFormat);
    // The value reaches the file at the latest when `settings` is destroyed on return.
    settings.setValue(settingsKey(application, key), value);
}

void ReadUserOptions() {
    TRACE_FUNCTION("ReadUserOptions()");
    if (Profile::Test(kApplication, kOptions)) {
        TRACE_TEXT("Reading uoUserOptions from profile");
        QByteArray stored = Profile::Read(kApplication, kOptions);
        // The view borrows the bytes of `stored`, which must outlive this call.
        if (!OptionsFromImage(std::string_view(stored.constData(), stored.size()), uoUserOptions))
            TRACE_TEXT("Stored options have " + std::to_string(stored.size()) +
                       " bytes, not 96: ignored");
    }
    TraceUserOptions(uoUserOptions);
}

void WriteUserOptions() {
    TRACE_FUNCTION("WriteUserOptions()");
    OptionsImage image = OptionsToImage(uoUserOptions);
    Profile::Write(kApplication, kOptions,
                   QByteArray(reinterpret_cast<const char*>(image.data()), image.size()));
}
