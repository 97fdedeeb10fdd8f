/*
 * Stores and fetches profile entries through QSettings. Each call opens its own QSettings on the
 * current Path(), so SetPath takes effect from the next call on. Changes reach the file at the
 * latest when that local object is destroyed.
 */
#include "merge/toolkit/Profile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
QString& profilePath() {
    static QString path;
    return path;
}

QString settingsKey(const QString& application, const QString& key) {
    // QSettings takes the part before the slash as the INI section, so "Main" and "Font" become
    // Font under [Main].
    return application + QLatin1Char('/') + key;
}

} // namespace

QString Profile::Path() {
    // Setting an empty path therefore restores the default.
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
    // A missing entry gives an empty array, just like an empty value; Test tells the two apart.
    return settings.value(settingsKey(application, key)).toByteArray();
}

void Profile::Write(const QString& application, const QString& key, const QByteArray& value) {
    QSettings settings(Path(), QSettings::IniFormat);
    settings.setValue(settingsKey(application, key), value);
}

void Profile::WriteText(const QString& application, const QString& key, const QString& text) {
    QSettings settings(Path(), QSettings::IniFormat);
    // Passed as a QString because QSettings wraps a QByteArray in @ByteArray(...) in the file.
    settings.setValue(settingsKey(application, key), text);
}
