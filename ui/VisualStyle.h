#pragma once
// The program's visual styles: a Qt base style with a palette and a style sheet, all carried in
// the resources (:/style/<style>.ini names the parts, see IcebergClassico.ini).

#include <QApplication>
#include <QColor>
#include <QString>

// Makes the resources of the user interface library (icons, cursors, styles) available. The
// library is static, so this also keeps the linker from dropping them. Registering twice is
// harmless; ApplyVisualStyle and LoadCursorResource call it themselves.
void InitProgramResources();

// Applies the visual style called Name ("Iceberg Classico"; case is ignored) to App: its base
// style, its palette and its style sheet. When the style is unknown or its resources are missing
// or unreadable, returns false with the reason in Error and leaves App's look as it was.
bool ApplyVisualStyle(QApplication& App, const QString& Name, QString& Error);

// The generic background colour of the style applied last, for areas that the style does not
// paint (the scroll box behind the field). Before a style is applied: the palette's window colour.
QColor VisualStyleBackgroundColor();
