#include "settings/Options.h"

#include "settings/RegFns.h"

namespace {

const QString ToolsSection = QStringLiteral("Tools");

} // namespace

TGameOptions TGameOptions::Defaults()
{
    return TGameOptions{};
}

bool TGameOptions::CompareColors(const TCellColors& Src) const
{
    return Colors == Src;
}

void TGameOptions::LoadFromRegistry(const QString& Key, TRegIniFile* Reg)
{
    Size.cx = Reg->ReadInteger(Key, "SizeX", Size.cx);
    Size.cy = Reg->ReadInteger(Key, "SizeY", Size.cy);
    Colors[csSpace] = Reg->ReadInteger(Key, "SpaceColor", Colors[csSpace]);
    Colors[csAlive] = Reg->ReadInteger(Key, "AliveColor", Colors[csAlive]);
    Colors[csBorn] = Reg->ReadInteger(Key, "NewColor", Colors[csBorn]);
    Colors[csDying] = Reg->ReadInteger(Key, "OldColor", Colors[csDying]);
    CellSize = Reg->ReadInteger(Key, "CellSize", CellSize);
    IsRaster = Reg->ReadBool(Key, "IsRaster", IsRaster);
    RasterColor = Reg->ReadInteger(Key, "RasterColor", RasterColor);
    IsPitch = Reg->ReadBool(Key, "IsPitch", IsPitch);
    Speed = Reg->ReadInteger(Key, "Speed", Speed);
    IsWrapping = Reg->ReadBool(Key, "IsWrapping", IsWrapping);
    StopOnDead = Reg->ReadBool(Key, "StopOnDead", StopOnDead);
    ShowPass1 = Reg->ReadBool(Key, "ShowPass1", ShowPass1);
    GifDelay = Reg->ReadInteger(Key, "GifDelay", GifDelay);
    GifSize = Reg->ReadInteger(Key, "GifSize", GifSize);
    Text = Reg->ReadString(ToolsSection, "Text", Text);
    TextCentered = Reg->ReadBool(ToolsSection, "TextCentered", TextCentered);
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
    Reg->WriteString(ToolsSection, "Text", Text);
    Reg->WriteBool(ToolsSection, "TextCentered", TextCentered);
}
