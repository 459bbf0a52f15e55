/*
 * Moves the settings record to and from the registry and supplies its defaults. Loading goes
 * through a small reader that offers each field's present value as the default, so that a missing
 * entry changes nothing. The reader either lets a read error out to the caller or, when given a
 * list, notes the entry's name and goes on. Loading and saving must agree on the section and name
 * of each entry, or a setting would not come back after a restart.
 */
#include "settings/Options.h"

#include "core/Exception.h"
#include "settings/RegFns.h"

namespace {

// Fixed, unlike Key: callers that pass different keys still share these values.
const QString ToolsSection = QStringLiteral("Tools");

// Reads single values into fields, each with the field's value as the default. A value that
// cannot be read raises, or, when Unreadable collects names, leaves its field as it was.
struct TValueReader
{
    TRegIniFile* Reg;
    // Null selects the raising mode.
    QStringList* Unreadable;

    void Integer(const QString& Section, const char* Ident, int& Field)
    {
        // The assignment happens after Number has returned, so a read that throws leaves Field
        // untouched.
        Guarded(Section, Ident, [&] { Field = Number(Section, Ident, Field); });
    }
    void Bool(const QString& Section, const char* Ident, bool& Field)
    {
        // The present value goes in as 1 or 0, and any number but 0 counts as true: a stored 5
        // gives true.
        Guarded(Section, Ident, [&] { Field = Number(Section, Ident, Field ? 1 : 0) != 0; });
    }
    int Number(const QString& Section, const char* Ident, int Default)
    {
        bool NotDecimal = false;
        const int Value = Reg->ReadInteger(Section, Ident, Default, NotDecimal);
        // ReadInteger reports such a text through the flag and not by an exception, so the name is
        // added here: "abc" under SizeX in section Options adds "Options\SizeX". Without a list
        // the flag is ignored.
        if (NotDecimal && Unreadable)
            Unreadable->append(Section + u'\\' + QLatin1StringView(Ident));
        return Value;
    }
    void String(const QString& Section, const char* Ident, QString& Field)
    {
        Guarded(Section, Ident, [&] { Field = Reg->ReadString(Section, Ident, Field); });
    }

    template <class TRead>
    void Guarded(const QString& Section, const char* Ident, TRead&& Read)
    {
        if (!Unreadable) {
            // An exception leaves through here to the caller; fields read before it keep their new
            // values.
            Read();
            return;
        }
        try {
            // Only the program's own Exception is turned into a list entry; other exceptions still
            // pass through.
            Read();
        } catch (const Exception&) {
            Unreadable->append(Section + u'\\' + QLatin1StringView(Ident));
        }
    }
};

} // namespace

TGameOptions TGameOptions::Defaults()
{
    // The values stand in the member initialisers of the record, the one place to change a
    // default.
    return TGameOptions{};
}

bool TGameOptions::CompareColors(const TCellColors& Src) const
{
    return Colors == Src;
}

void TGameOptions::LoadFromRegistry(const QString& Key, TRegIniFile* Reg, QStringList* Unreadable)
{
    TValueReader Read{Reg, Unreadable};
    Read.Integer(Key, "SizeX", Size.cx);
    Read.Integer(Key, "SizeY", Size.cy);
    Read.Integer(Key, "SpaceColor", Colors[csSpace]);
    Read.Integer(Key, "AliveColor", Colors[csAlive]);
    // The entry names differ from the state names: NewColor belongs to csBorn, OldColor to
    // csDying.
    Read.Integer(Key, "NewColor", Colors[csBorn]);
    Read.Integer(Key, "OldColor", Colors[csDying]);
    Read.Integer(Key, "CellSize", CellSize);
    Read.Bool(Key, "IsRaster", IsRaster);
    Read.Integer(Key, "RasterColor", RasterColor);
    Read.Bool(Key, "IsPitch", IsPitch);
    Read.Integer(Key, "Speed", Speed);
    Read.Bool(Key, "IsWrapping", IsWrapping);
    Read.Bool(Key, "StopOnDead", StopOnDead);
    Read.Bool(Key, "ShowPass1", ShowPass1);
    Read.Integer(Key, "GifDelay", GifDelay);
    Read.Integer(Key, "GifSize", GifSize);
    Read.String(ToolsSection, "Text", Text);
    Read.Bool(ToolsSection, "TextCentered", TextCentered);
}

void TGameOptions::SaveToRegistry(const QString& Key, TRegIniFile* Reg) const
{
    Reg->WriteInteger(Key, "SizeX", Size.cx);
    Reg->WriteInteger(Key, "SizeY", Size.cy);
    Reg->WriteInteger(Key, "SpaceColor", Colors[csSpace]);
    Reg->WriteInteger(Key, "AliveColor", Colors[csAlive]);
    Reg->WriteInteger(Key, "NewColor", Colors[csBorn]);
    Reg->WriteInteger(Key, "OldColor", Colors[csDying]);
    Reg->WriteInteger(Key, "CellSize", CellSize);
    Reg->WriteBool(Key, "IsRaster", IsRaster);
    Reg->WriteInteger(Key, "RasterColor", RasterColor);
    Reg->WriteBool(Key, "IsPitch", IsPitch);
    Reg->WriteInteger(Key, "Speed", Speed);
    Reg->WriteBool(Key, "IsWrapping", IsWrapping);
    Reg->WriteBool(Key, "StopOnDead", StopOnDead);
    Reg->WriteBool(Key, "ShowPass1", ShowPass1);
    Reg->WriteInteger(Key, "GifDelay", GifDelay);
    Reg->WriteInteger(Key, "GifSize", GifSize);
    // Goes to the fixed section whatever Key is, since the reader looks for it there.
    Reg->WriteString(ToolsSection, "Text", Text);
    Reg->WriteBool(ToolsSection, "TextCentered", TextCentered);
}
