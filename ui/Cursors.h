#pragma once
// The mouse cursors of the editing tools, drawn as images among the program's resources.

#include <QCursor>
#include <QString>
#include <optional>

// Builds the cursor stored under Name ("SELECTION", "PEN", "TEXT", "MAGICWAND" or "MOVE"; case is
// ignored) from its image and its hot spot. Returns no cursor for an unknown name or a missing
// image. Needs the application object.
std::optional<QCursor> LoadCursorResource(const QString& Name);
