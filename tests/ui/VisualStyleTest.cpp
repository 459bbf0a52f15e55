#include "ui/VisualStyle.h"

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
        QApplication::setStyle(FStyleName);
        QApplication::setPalette(FPalette);
        qApp->setStyleSheet(FSheet);
    }

    static void ResetLook()
    {
        QApplication::setStyle(QStringLiteral("Windows"));
        QApplication::setPalette(QApplication::style()->standardPalette());
        qApp->setStyleSheet(QString());
    }

    static QPalette FusionPalette()
    {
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
    for (const char* name : {"Iceberg Classico", "iceberg classico", " ICEBERG CLASSICO"}) {
        SCOPED_TRACE(name);
        ResetLook();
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
        EXPECT_EQ(background.alpha(), 255);
    }
}

TEST_F(VisualStyle, AStyleWithoutResourcesFailsWithAReasonAndLeavesTheLook)
{
    for (const char* name : {"Glacier Moderno", "Iceberg", "IcebergClassico", ""}) {
        SCOPED_TRACE(name);
        const QPalette before = QApplication::palette();
        QString error;
        EXPECT_FALSE(ApplyVisualStyle(*qApp, QLatin1String(name), error));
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
    auto* field = new QLabel;
    field->setFixedSize(40, 40);
    box.setWidget(field);
    box.resize(200, 160);
    box.show();

    const QImage image = box.grab().toImage();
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
    EXPECT_EQ(bar.widgetForAction(separator)->width(), 8);
}
