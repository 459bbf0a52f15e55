#pragma once
// The program's version information: texts fixed when the program is built, looked up under
// the names of the classic version resource, such as
// "\StringFileInfo\040904E4\FileVersion" (language 0409, code page 04E4).

#include <QString>

// Whether the program carries version information at all.
bool HasVersionResource();

// Sets Value to the entry named SubBlock (case is ignored) and answers true; answers false and leaves Value alone
// when there is no such entry.
bool VersionValue(const QString& SubBlock, QString& Value);
