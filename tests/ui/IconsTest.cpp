/*
 * Checks the SVG pictures in the application's resources by rendering them and looking at the
 * pixels. The action pictures must be laid out on a 20 by 20 view box, show both a drawing and a
 * clear background, and differ from each other. The application icon must fill at least half of
 * its square at three sizes.
 */
#include <QIcon>
#include <QImage>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One picture per action, plus the stop picture that Start/Stop shows while running.
const char* const ActionPictures[] = {
    "ActionNew",
    "ActionOpen",
    "ActionOpenAdd",
    "ActionSaveAs",
    "ActionClose",
    "ActionCopy",
    "ActionPaste",
    "ActionCut",
    "ActionDelete",
    "ActionSelectAll",
    "ActionDeleteSelection",
    "ActionTransLeft",
    "ActionTransRight",
    "ActionTransTurn",
    "ActionTransHorz",
    "ActionTransVert",
    "ActionRaster",
    "ActionZoomIn",
    "ActionZoomOut",
    "ActionOptions",
    "ActionText",
    "ActionSelectMode",
    "ActionPenMode",
    "ActionTextMode",
    "ActionMagicWandMode",
    "ActionFilm",
    "ActionStartStop",
    "ActionStop",
    "ActionStep",
    "ActionAbout",
    "ActionUndo",
    "ActionRedo",
};

QString PicturePath(const char* Name)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(Name));
}

// Pixels with an alpha from 1 to 127 count in neither sum, so the two may add up to less than the
// picture's area.
struct TCoverage
{
    int Opaque = 0;
    int Transparent = 0;
};

TCoverage Coverage(const QImage& Image)
{
    TCoverage coverage;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const int alpha = qAlpha(Image.pixel(x, y));
            coverage.Opaque += alpha >= 128;
            coverage.Transparent += alpha == 0;
        }
    return coverage;
}

} // namespace

TEST(Icons, EveryActionPictureIsDrawnFor20PixelsAndRendersThere)
{
    for (const char* name : ActionPictures) {
        SCOPED_TRACE(name);
        // The renderer gives the view box written in the file, which can no longer be told from
        // the scaled pixmap that QIcon returns.
        const QSvgRenderer svg(PicturePath(name));
        ASSERT_TRUE(svg.isValid());
        EXPECT_EQ(svg.viewBox(), QRect(0, 0, 20, 20));

        const QIcon icon(PicturePath(name));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(20, 20).toImage();
        // QIcon may hand out a pixmap of another size than asked for, and the limits below hold
        // for 400 pixels: at least 40 drawn and 20 fully clear.
        ASSERT_EQ(image.size(), QSize(20, 20));
        const TCoverage coverage = Coverage(image);
        EXPECT_GE(coverage.Opaque, 40) << "too little is drawn";
        EXPECT_GE(coverage.Transparent, 20) << "the background is not transparent";
    }
}

TEST(Icons, NoTwoActionsShareAPicture)
{
    std::vector<QImage> images;
    // Keeps the order of ActionPictures, so that an index into images also names the picture in
    // the failure message.
    for (const char* name : ActionPictures)
        images.push_back(QIcon(PicturePath(name)).pixmap(20, 20).toImage());
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << ActionPictures[i] << " " << ActionPictures[j];
}

TEST(Icons, ApplicationIconRendersAtWindowIconSizes)
{
    const QIcon icon(QStringLiteral(":/icons/Morvane.svg"));
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // Half the area, so 128 of 256 pixels at size 16 and 1152 of 2304 at size 48.
        EXPECT_GE(Coverage(image).Opaque, size * size / 2);
    }
}
