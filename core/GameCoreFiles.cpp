// Pattern files of TGame, read and written through the table of formats.

#include "core/GameCore.h"
#include "core/PatternFormats.h"

void TGame::LoadFromFile(const QString& Filename)
{
    ReadPatternFile(*this, Filename);
}

void TGame::SaveToFile(const QString& Filename) const
{
    WritePatternFile(*this, Filename);
}
