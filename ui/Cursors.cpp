#include "ui/Cursors.h"

#include "ui/VisualStyle.h"

#include <QGuiApplication>
#include <QPixmap>

namespace {

struct TCursorImage
{
    const char* Name; // the image is :/cursors/<Name>.png
    int HotX;
    int HotY;
};

// The hot spot is the pixel that decides which cell the tool acts on.
constexpr TCursorImage CursorImages[] = {
    {"SELECTION", 15, 15}, // centre of the crosshair
    {"PEN", 2, 29},        // the pencil's tip
    {"TEXT", 3, 3},        // the insertion corner: the text's top left cell lands here
    {"MAGICWAND", 7, 7},   // centre of the star: the middle of the sprayed block
    {"MOVE", 15, 15},      // centre of the four arrows
};

} // namespace

std::optional<QCursor> LoadCursorResource(const QString& Name)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return std::nullopt;
    InitProgramResources();
    for (const TCursorImage& image : CursorImages) {
        if (Name.compare(QLatin1String(image.Name), Qt::CaseInsensitive) != 0)
            continue;
        const QPixmap pixmap(QStringLiteral(":/cursors/%1.png").arg(QLatin1String(image.Name)));
        if (pixmap.isNull())
            return std::nullopt;
        return QCursor(pixmap, image.HotX, image.HotY);
    }
    return std::nullopt;
}
