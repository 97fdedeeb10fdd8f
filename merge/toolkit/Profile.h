// The user's profile: a per-user settings file (INI format) of (application, key) -> bytes.
#pragma once
#include <QByteArray>
#include <QString>

namespace Profile {
// The profile file; by default vxmerge.ini in the user's configuration directory.
QString Path();
// Points the profile at another file (tests use a temporary directory).
void SetPath(const QString& path);

bool Test(const QString& application, const QString& key);
QByteArray Read(const QString& application, const QString& key);
// Adds or replaces the entry.
void Write(const QString& application, const QString& key, const QByteArray& value);
// Adds or replaces the entry with `text`, stored as plain text that a user can read and edit
// (Read gives it back as UTF-8 bytes).
void WriteText(const QString& application, const QString& key, const QString& text);
} // namespace Profile
