#pragma once
// String helpers shared by the engine, the settings and the user interface.

#include <QString>

// Removes every character up to U+0020 (blanks and control characters) at both ends; unlike
// QString::trimmed() it keeps other white space such as U+00A0 and removes all control characters.
QString TrimControl(const QString& S);
