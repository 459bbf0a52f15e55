/*
 * Applies the "Iceberg Classico" look to the application and checks what it does to real widgets.
 * Style, palette and style sheet belong to the whole process, so the fixture saves them, starts
 * each test from a plain look and restores them at the end; a test that needs the look therefore
 * applies it itself. The first tests cover the result and error text of ApplyVisualStyle. The
 * later ones show widgets and compare their pixels, sizes and positions with the design.
 */
#include "ui/VisualStyle.h"

#include "about/AboutBox.h"
#include "settings/GameOptionsDlg.h"
#include "settings/TextDlg.h"
#include "ui/Application.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Starts each test from Qt's plain Windows look and puts the application's look back afterwards.
class VisualStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FStyleName = QApplication::style()->name();
        FPalette = QApplication::palette();
        FSheet = qApp->styleSheet();
        ResetLook();
    }

    void TearDown() override
    {
        // The style goes first, because setting one may bring its standard palette along and would
        // undo a palette restored earlier.
        QApplication::setStyle(FStyleName);
        QApplication::setPalette(FPalette);
        qApp->setStyleSheet(FSheet);
    }

    static void ResetLook()
    {
        QApplication::setStyle(QStringLiteral("Windows"));
        // Set explicitly, so that no colours of a look applied before remain.
        QApplication::setPalette(QApplication::style()->standardPalette());
        qApp->setStyleSheet(QString());
    }

    static QPalette FusionPalette()
    {
        // QStyleFactory::create hands over a new object, which the caller has to delete.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }

    // With a style sheet the application's style is a proxy without a name, so Fusion is
    // recognised by measures that it sets apart from the Windows look and the sheet leaves alone.
    static bool MeasuresLikeFusion()
    {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        for (const QStyle::PixelMetric metric :
             {QStyle::PM_ScrollBarExtent, QStyle::PM_IndicatorWidth, QStyle::PM_MessageBoxIconSize,
              QStyle::PM_TitleBarHeight})
            if (QApplication::style()->pixelMetric(metric) != fusion->pixelMetric(metric))
                return false;
        return true;
    }

private:
    QString FStyleName;
    QPalette FPalette;
    QString FSheet;
};

} // namespace

TEST_F(VisualStyle, IcebergClassicoIsFusionWithItsOwnPaletteAndSheet)
{
    // Neither upper and lower case nor a space before the name matters.
    for (const char* name : {"Iceberg Classico", "iceberg classico", " ICEBERG CLASSICO"}) {
        SCOPED_TRACE(name);
        // Without the reset, the second and third name could pass on the look left by the first.
        ResetLook();
        // Filled beforehand, to show that success clears the text rather than leaving it alone.
        QString error = QStringLiteral("stale");
        ASSERT_TRUE(ApplyVisualStyle(*qApp, QLatin1String(name), error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(MeasuresLikeFusion());
        const QPalette palette = QApplication::palette();
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Button, QPalette::Highlight})
            EXPECT_NE(palette.color(role), FusionPalette().color(role)) << role;
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
                  palette.color(QPalette::Active, QPalette::Text));
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
        // A picture the sheet names but the resources lack would silently not be drawn.
        const QRegularExpression url(QStringLiteral("url\\((.*?)\\)"));
        for (const QRegularExpressionMatch& match : url.globalMatch(qApp->styleSheet()))
            EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
        const QColor background = VisualStyleBackgroundColor();
        EXPECT_TRUE(background.isValid());
        // Fully opaque, so nothing behind the box can shine through and alter the colour.
        EXPECT_EQ(background.alpha(), 255);
    }
}

TEST_F(VisualStyle, AStyleWithoutResourcesFailsWithAReasonAndLeavesTheLook)
{
    // Part of the name or a name without its space does not count as a match.
    for (const char* name : {"Glacier Moderno", "Iceberg", "IcebergClassico", ""}) {
        SCOPED_TRACE(name);
        const QPalette before = QApplication::palette();
        QString error;
        EXPECT_FALSE(ApplyVisualStyle(*qApp, QLatin1String(name), error));
        // The message has to quote the name that was asked for, exactly as given.
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(name))))
            << error.toStdString();
        EXPECT_FALSE(MeasuresLikeFusion());
        EXPECT_EQ(QApplication::palette(), before);
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
}

TEST_F(VisualStyle, TheScrollBoxKeepsTheBackgroundItIsGiven)
{
    QString error;
    ASSERT_TRUE(ApplyVisualStyle(*qApp, QStringLiteral("Iceberg Classico"), error));
    const QColor background = VisualStyleBackgroundColor();

    // As start-up does: the scroll box's background colour, behind a small field.
    QScrollArea box;
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, background);
    box.setPalette(palette);
    box.setBackgroundRole(QPalette::Window);
    box.viewport()->setBackgroundRole(QPalette::Window);
    box.viewport()->setAutoFillBackground(true);
    // Not leaked: setWidget makes the scroll area the owner of the label.
    auto* field = new QLabel;
    field->setFixedSize(40, 40);
    box.setWidget(field);
    box.resize(200, 160);
    box.show();

    const QImage image = box.grab().toImage();
    // The field covers only 40 by 40 pixels at the top left, so (150,120) lies on the bare
    // viewport. name() compares red, green and blue without alpha.
    EXPECT_EQ(image.pixelColor(150, 120).name(), background.name());
}

TEST_F(VisualStyle, ToolBarGroupsAreEightPixelsApart)
{
    QString error;
    ASSERT_TRUE(ApplyVisualStyle(*qApp, QStringLiteral("Iceberg Classico"), error));
    QToolBar bar;
    bar.addAction(QStringLiteral("New"));
    QAction* separator = bar.addSeparator();
    bar.addAction(QStringLiteral("Copy"));
    bar.show();
    // The gap between two groups is the separator's own widget, so its width is the distance.
    EXPECT_EQ(bar.widgetForAction(separator)->width(), 8);
}

TEST_F(VisualStyle, ScrollBarThumbIsDarkerThanItsTrough)
{
    QString error;
    ASSERT_TRUE(ApplyVisualStyle(*qApp, QStringLiteral("Iceberg Classico"), error));
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation);
        QScrollBar bar(orientation);
        bar.setRange(0, 100);
        bar.setPageStep(25);
        bar.resize(orientation == Qt::Vertical ? QSize(16, 240) : QSize(240, 16));
        bar.show();
        const QImage image = bar.grab().toImage();
        // At value 0 the thumb, a fifth of the track long, follows the arrow button at the top
        // (left); three quarters down (across) the bar is the trough.
        const auto along = [orientation](int Along) {
            // 8 is the middle of the bar's thickness of 16.
            return orientation == Qt::Vertical ? QPoint(8, Along) : QPoint(Along, 8);
        };
        // The arrow buttons take 16 pixels at each end, leaving a track of 208. The thumb gets 25
        // / (100 + 25) of it, about 41 pixels, and so reaches from 16 to about 57; 36 is near its
        // middle.
        const int thumbLightness = image.pixelColor(along(16 + 20)).lightness();
        const int troughLightness = image.pixelColor(along(180)).lightness();
        // Asks for a clear contrast of more than 30 out of 255, not just any difference.
        EXPECT_LT(thumbLightness + 30, troughLightness);
    }
}

namespace {

// A dialog of the program under the style, shown without its modal loop.
struct TShownDialog
{
    // Not owned; the dialogs live on the test's stack, longer than the table.
    QDialog* Dialog;
    QList<std::pair<QString, QRect>> Controls; // object name, designed geometry in the dialog
};

} // namespace

TEST_F(VisualStyle, DialogsKeepTheirDesignedGeometry)
{
    QString error;
    ASSERT_TRUE(ApplyVisualStyle(*qApp, QStringLiteral("Iceberg Classico"), error));
    RegisterModules();
    TTextDialog text(nullptr);
    TAboutDialog about(nullptr);
    TGameOptionsDialog options(nullptr);
    const TShownDialog dialogs[] = {
        {&text,
         {{"Edit", {8, 8, 298, 22}},
          {"CheckBoxCentered", {8, 33, 97, 17}},
          {"ButtonOk", {150, 65, 75, 25}},
          {"ButtonCancel", {231, 65, 75, 25}}}},
        {&about, {{"ButtonOk", {197, 205, 75, 25}}, {"ButtonCancel", {288, 205, 75, 25}}}},
        {&options,
         {{"ButtonOk", {229, 321, 75, 25}},
          {"ButtonCancel", {310, 321, 75, 25}},
          {"ButtonDefaults", {391, 321, 75, 25}}}},
    };
    for (const TShownDialog& shown : dialogs) {
        SCOPED_TRACE(shown.Dialog->objectName().toStdString());
        shown.Dialog->show();
        // Lets the pending show and layout events run, so that the final geometry is measured.
        QApplication::processEvents();
        for (const auto& [name, geometry] : shown.Controls) {
            SCOPED_TRACE(name.toStdString());
            const auto* control = shown.Dialog->findChild<QWidget*>(name);
            // Stops before the null pointer would be used if a control was renamed or removed.
            ASSERT_NE(control, nullptr);
            // mapTo gives the position in the dialog even for a control nested in another widget,
            // whose own geometry is relative to its parent.
            EXPECT_EQ(QRect(control->mapTo(shown.Dialog, QPoint(0, 0)), control->size()), geometry);
        }
        shown.Dialog->hide();
    }
}

TEST_F(VisualStyle, OptionPagesShowEveryCaptionWholeAndEveryButtonAsAButton)
{
    QString error;
    ASSERT_TRUE(ApplyVisualStyle(*qApp, QStringLiteral("Iceberg Classico"), error));
    RegisterModules();
    TGameOptionsDialog dialog(nullptr);
    dialog.show();
    for (int chapter = 0; chapter < dialog.ListBoxChapters->count(); ++chapter) {
        dialog.SetChapterIndex(chapter);
        QApplication::processEvents();
        const QRect page = dialog.PanelChapter->rect();
        for (const QWidget* control : dialog.PanelChapter->findChildren<QWidget*>()) {
            // The search also finds controls of chapters that are not showing; only visible labels
            // and check boxes have a caption to judge.
            if (!control->isVisible() ||
                !(qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control)))
                continue;
            SCOPED_TRACE(control->objectName().toStdString() + " on chapter " +
                         std::to_string(chapter));
            // Whole: as wide as its caption needs, as high as a line of text, inside the page.
            EXPECT_GE(control->width(), control->minimumSizeHint().width());
            EXPECT_GE(control->height(), control->fontMetrics().height());
            const QRect onPage(control->mapTo(dialog.PanelChapter, QPoint(0, 0)), control->size());
            EXPECT_TRUE(page.contains(onPage));
            if (const auto* group = qobject_cast<const QGroupBox*>(control->parentWidget())) {
                // Both rectangles are in the group's coordinates here, so no mapping is needed.
                EXPECT_TRUE(group->rect().contains(control->geometry()));
            }
        }
    }
    // The colour pickers' browse buttons draw a button around their picture: their edge is not
    // the page's background.
    const auto browseButtons = dialog.PanelChapter->findChildren<QToolButton*>("ButtonBrowse");
    // Counted first, because the loop below would pass without checking anything if no button were
    // found.
    ASSERT_EQ(browseButtons.size(), 5);
    dialog.SetChapterIndex(0);
    QApplication::processEvents();
    for (QToolButton* button : browseButtons) {
        const QImage image = button->grab().toImage();
        const QColor background = button->parentWidget()->palette().color(QPalette::Window);
        // Samples the middle of the left edge here and the middle of the bottom edge next, clear
        // of the corners, which a style may round off.
        EXPECT_NE(image.pixelColor(0, image.height() / 2), background);
        EXPECT_NE(image.pixelColor(image.width() / 2, image.height() - 1), background);
    }
    dialog.hide();
}
