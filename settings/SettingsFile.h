#pragma once
// The settings file: an INI file as QSettings writes it. Before QSettings sees a file, the
// program's own reader looks at its bytes, so that a damaged file costs only its damaged lines
// and is never overwritten without a copy of it kept aside.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>

class QSettings;

// One value line: the full key path with "/" between groups, as QSettings names it
// ("Software/Veltrix/Morvane/Options/Speed"), and the value's text as written after "=".
struct TSettingsEntry
{
    QString Key;
    QString Value;
    bool operator==(const TSettingsEntry&) const = default;
};

// What the reader made of the bytes of a settings file.
struct TSettingsText
{
    // False when the bytes are no text of settings at all (NUL bytes, not one line of UTF-8:
    // random bytes, UTF-16); then nothing else is filled in.
    bool IsText = true;
    // The 1-based numbers of the lines that cannot be read: a line that is neither a comment, a
    // section header nor a "key=value" line, a quote left open, a line continued past its end,
    // a control character, a byte that is not UTF-8. A section header without its "]" still opens its section.
    QList<int> BadLines;
    QList<TSettingsEntry> Entries;
    // The text without its bad lines (an unclosed header closed), which QSettings reads as it
    // reads the good lines of the original.
    QByteArray CleanText;
};

// Reads the bytes of a settings file. Never raises and accepts any bytes: this is the entry
// point for fuzzing the reader.
TSettingsText ReadSettingsText(QByteArrayView Bytes);

// The folder that holds the settings files: $XDG_CONFIG_HOME, or ~/.config when it is unset or
// not an absolute path.
QString ConfigFolder();

// A free name beside FileName for keeping a damaged file: "<name>.broken", else "<name>.broken.1",
// "<name>.broken.2", ...; never the name of a file that exists.
QString KeepAsideName(const QString& FileName);

// Opens FileName with QSettings (INI format, no fallbacks). A file that is no text of settings
// is moved aside and the settings start empty; a file with bad lines is copied aside and
// rewritten without them, so every readable value stays. Notice says what was done, for the
// user; it is empty when the file was sound.
std::unique_ptr<QSettings> OpenSettingsFile(const QString& FileName, QString& Notice);

// Why FileName cannot be written, in words for the user ("... is a file, not a folder",
// "Permission denied", ...).
QString WriteFailureReason(const QString& FileName);
