#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>

namespace {

const QByteArray Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView Text)
{
    while (!Text.isEmpty() && IsBlank(Text.front()))
        Text = Text.sliced(1);
    while (!Text.isEmpty() && IsBlank(Text.back()))
        Text.chop(1);
    return Text;
}

bool IsUtf8(QByteArrayView Bytes)
{
    QStringDecoder Decoder(QStringDecoder::Utf8);
    const QString Decoded = Decoder(Bytes);
    return !Decoder.hasError();
}

// The lines of Bytes, split at "\r\n", "\n" and "\r" as QSettings splits them.
QList<QByteArrayView> SplitLines(QByteArrayView Bytes)
{
    QList<QByteArrayView> Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Bytes.size(); ++I) {
        if (Bytes[I] != '\n' && Bytes[I] != '\r')
            continue;
        Lines.append(Bytes.sliced(Start, I - Start));
        if (Bytes[I] == '\r' && I + 1 < Bytes.size() && Bytes[I + 1] == '\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Bytes.size())
        Lines.append(Bytes.sliced(Start));
    return Lines;
}

// The part of a line that QSettings reads: up to a ";" outside quotes, which starts a comment.
// False when the line would run into the next one: a quote left open, or a backslash at its end.
// Control characters are refused as well: nothing the program writes contains one.
bool ReadablePart(QByteArrayView Line, QByteArrayView& Part)
{
    bool InQuotes = false;
    qsizetype End = Line.size();
    for (qsizetype I = 0; I < Line.size(); ++I) {
        const char C = Line[I];
        if (static_cast<unsigned char>(C) < 0x20 && C != '\t')
            return false;
        if (C == '\\') {
            if (I + 1 == Line.size())
                return false;
            ++I;
        } else if (C == '"') {
            InQuotes = !InQuotes;
        } else if (C == ';' && !InQuotes) {
            End = I;
            break;
        }
    }
    if (InQuotes)
        return false;
    Part = TrimBlanks(Line.first(End));
    return true;
}

// A key as QSettings writes it into the file: "\" stands for "/", "%XX" and "%UXXXX" for a
// character in hexadecimal.
QString UnescapedKey(QByteArrayView Key)
{
    const QString Text = QString::fromUtf8(Key);
    QString Result;
    for (qsizetype I = 0; I < Text.size();) {
        const QChar C = Text[I];
        if (C == u'\\') {
            Result += u'/';
            ++I;
            continue;
        }
        const qsizetype DigitCount = Text.mid(I + 1, 1) == u"U" ? 4 : 2;
        const qsizetype FirstDigit = I + 1 + (DigitCount == 4 ? 1 : 0);
        bool Ok = false;
        const ushort Code = C == u'%' && FirstDigit + DigitCount <= Text.size()
                                ? Text.mid(FirstDigit, DigitCount).toUShort(&Ok, 16)
                                : 0;
        if (Ok) {
            Result += QChar(Code);
            I = FirstDigit + DigitCount;
        } else {
            Result += C;
            ++I;
        }
    }
    return Result;
}

// The group that a section header opens, "" for the root ("[General]"), else ending with "/".
QString SectionGroup(QByteArrayView Name)
{
    if (Name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (Name.compare("%general", Qt::CaseInsensitive) == 0)
        return QStringLiteral("General/");
    return UnescapedKey(Name) + u'/';
}

struct TReader
{
    TSettingsText Result;
    QString Group;

    void Add(QByteArrayView Line) { Result.CleanText += Line.toByteArray() + '\n'; }

    // A header without its "]" still names its section, so the values below it stay in it.
    void ReadSection(QByteArrayView Part, int Number)
    {
        const qsizetype Close = Part.indexOf(']');
        const QByteArrayView Name =
            TrimBlanks(Part.sliced(1, (Close < 0 ? Part.size() : Close) - 1));
        Group = SectionGroup(Name);
        if (Close >= 0) {
            Add(Part);
            return;
        }
        Result.BadLines.append(Number);
        Add("[" + Name.toByteArray() + "]");
    }

    void ReadLine(QByteArrayView Line, int Number)
    {
        QByteArrayView Part;
        const QByteArrayView Trimmed = TrimBlanks(Line);
        if (!IsUtf8(Trimmed)) {
            Result.BadLines.append(Number);
            return;
        }
        if (Trimmed.isEmpty() || Trimmed.startsWith(';')) {
            Add(Trimmed);
            return;
        }
        if (!ReadablePart(Trimmed, Part)) {
            Result.BadLines.append(Number);
            return;
        }
        if (Part.startsWith('[')) {
            ReadSection(Part, Number);
            return;
        }
        const qsizetype Equals = Part.indexOf('=');
        const QByteArrayView Key = Equals < 0 ? QByteArrayView() : TrimBlanks(Part.first(Equals));
        if (Key.isEmpty() || Key.contains('"')) {
            Result.BadLines.append(Number);
            return;
        }
        Result.Entries.append(TSettingsEntry{
            Group + UnescapedKey(Key), QString::fromUtf8(TrimBlanks(Part.sliced(Equals + 1)))});
        Add(Trimmed);
    }
};

// The first few numbers, and how many there are when there are more: a file of many bad lines
// must not make a message too long to show.
QString LineList(const QList<int>& Numbers)
{
    constexpr qsizetype Shown = 10;
    QStringList Texts;
    for (const int Number : Numbers.first(std::min(Numbers.size(), Shown)))
        Texts.append(QString::number(Number));
    if (Numbers.size() > Shown)
        Texts.append(QStringLiteral("\u2026 (%1 lines in all)").arg(Numbers.size()));
    return Texts.join(QStringLiteral(", "));
}

std::unique_ptr<QSettings> OpenWithQSettings(const QString& FileName)
{
    auto Settings = std::make_unique<QSettings>(FileName, QSettings::IniFormat);
    Settings->setFallbacksEnabled(false);
    return Settings;
}

// Unbuffered, a short write shows at once: a buffered one is lost at the flush, and the file
// would be replaced by a part of its text.
bool WriteWhole(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile File(FileName);
    return File.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
           File.write(Bytes) == Bytes.size() && File.commit();
}

// The first folder on the way to Folder that exists as something else than a folder.
QString FileInTheWay(const QString& Folder)
{
    for (QFileInfo Info(Folder); !Info.isRoot() && !Info.filePath().isEmpty();
         Info = QFileInfo(Info.absolutePath())) {
        if (Info.exists())
            return Info.isDir() ? QString() : Info.filePath();
    }
    return QString();
}

} // namespace

TSettingsText ReadSettingsText(QByteArrayView Bytes)
{
    if (Bytes.startsWith(QByteArrayView(Utf8Bom)))
        Bytes = Bytes.sliced(Utf8Bom.size());
    TReader Reader;
    if (Bytes.contains('\0')) {
        Reader.Result.IsText = false;
        return Reader.Result;
    }
    const QList<QByteArrayView> Lines = SplitLines(Bytes);
    bool HasTextLine = false;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        Reader.ReadLine(Lines[I], int(I + 1));
        HasTextLine = HasTextLine || (!TrimBlanks(Lines[I]).isEmpty() && IsUtf8(Lines[I]));
    }
    // A wrong byte costs its line; bytes without one line of UTF-8 text are no settings at all.
    if (!Reader.Result.BadLines.isEmpty() && !HasTextLine)
        return TSettingsText{false, {}, {}, {}};
    return Reader.Result;
}

QString ConfigFolder()
{
    const QString Folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!Folder.isEmpty() && QDir::isAbsolutePath(Folder))
        return Folder;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString KeepAsideName(const QString& FileName)
{
    const QString Base = FileName + QStringLiteral(".broken");
    QString Name = Base;
    for (int Number = 1; QFileInfo::exists(Name); ++Number)
        Name = Base + u'.' + QString::number(Number);
    return Name;
}

std::unique_ptr<QSettings> OpenSettingsFile(const QString& FileName, QString& Notice)
{
    Notice.clear();
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return OpenWithQSettings(FileName); // missing, or unreadable: QSettings reports it
    const QByteArray Bytes = File.readAll();
    File.close();
    const TSettingsText Text = ReadSettingsText(Bytes);
    if (Text.IsText && Text.BadLines.isEmpty())
        return OpenWithQSettings(FileName);

    const QString Kept = KeepAsideName(FileName);
    if (!Text.IsText) {
        const bool Moved = QFile::rename(FileName, Kept);
        Notice = Moved ? QStringLiteral("The settings file %1 holds no readable settings; it is "
                                        "kept as %2 and the default settings are used.")
                             .arg(FileName, Kept)
                       : QStringLiteral("The settings file %1 holds no readable settings; the "
                                        "default settings are used.")
                             .arg(FileName);
        auto Settings = OpenWithQSettings(FileName);
        Settings->clear(); // the file could not be moved: it is not read
        return Settings;
    }
    const bool Copied = QFile::copy(FileName, Kept);
    WriteWhole(FileName, Text.CleanText);
    Notice = QStringLiteral("Line(s) %1 of the settings file %2 cannot be read and are left out.")
                 .arg(LineList(Text.BadLines), FileName);
    if (Copied)
        Notice += QStringLiteral(" The file as it was is kept as %1.").arg(Kept);
    return OpenWithQSettings(FileName);
}

QString WriteFailureReason(const QString& FileName)
{
    const QFileInfo Info(FileName);
    const QString Folder = Info.absolutePath();
    if (const QString Blocker = FileInTheWay(Folder); !Blocker.isEmpty())
        return QStringLiteral("%1 is a file, not a folder").arg(Blocker);
    if (!QDir().mkpath(Folder))
        return QStringLiteral("the folder %1 cannot be created").arg(Folder);
    if (Info.exists()) {
        QFile File(FileName);
        if (!File.open(QIODevice::ReadWrite))
            return File.errorString();
    }
    QTemporaryFile Probe(Folder + QStringLiteral("/.write-test-XXXXXX"));
    if (!Probe.open())
        return QStringLiteral("nothing can be written in the folder %1 (%2)")
            .arg(Folder, Probe.errorString());
    return QStringLiteral("the system refused to write it");
}
