/*
 * Checks how window placements are saved, loaded and fitted to the monitor, first through the
 * plain calculations and then through a TAppRegistry with real widgets. Bounds are stored under
 * the form's object name or a chosen key. Loading applies the parts asked for, keeps the form's
 * own value where a stored one is missing or unreadable, and brings the window onto the monitor. A
 * dialog with nothing stored is centred by the size of the registered main window, if there is
 * one.
 */
#include "settings/RegFns.h"

#include "SettingsFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <limits>

class PlacementTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        FApp = std::make_unique<TAppRegistry>(nullptr);
        FApp->SetCompanyKey("\\Software\\Veltrix\\");
        FApp->SetApplicationKey("Morvane\\");
        FApp->Loaded();
    }

    void TearDown() override
    {
        // This setting is static and the tests register local widgets, so it must not carry over
        // into the next test.
        TAppRegistry::SetApplicationMainWindow(nullptr);
        FApp.reset();
        SettingsTest::TearDown();
    }

    // Stores a placement for the key Name the way another run of the program would have.
    void StorePlacement(const QString& Name, int Left, int Top, int Width, int Height)
    {
        TRegIniFile* Reg = FApp->Registry();
        Reg->WriteInteger(Name, "Left", Left);
        Reg->WriteInteger(Name, "Top", Top);
        Reg->WriteInteger(Name, "Width", Width);
        Reg->WriteInteger(Name, "Height", Height);
    }

    static TBounds BoundsOf(const QWidget& Form)
    {
        return TBounds{Form.x(), Form.y(), Form.width(), Form.height()};
    }

    std::unique_ptr<TAppRegistry> FApp;
};

TEST(KeepOnMonitor, KeepsAtLeastHalfOfTheWindowOnTheMonitor)
{
    // TRect holds edges, TBounds a position and a size. Half the width, rounded down, has to stay
    // on the monitor: a width of 400 allows a left edge up to 1920 - 200 = 1720, and beyond that
    // the window moves to 1920 - 400 = 1520.
    const TRect Monitor{0, 0, 1920, 1080};
    struct Case
    {
        TBounds stored;
        TBounds placed;
    };
    // Vertically a top edge above the monitor is moved down to it at once, while at the bottom
    // half the height may hang out: for 300 the limit is 1080 - 150 = 930.
    for (const Case c : {
             Case{{-500, 10, 600, 400}, {0, 10, 600, 400}},   // 100 < 300
             {{-200, 10, 600, 400}, {-200, 10, 600, 400}},    // 400 >= 300
             {{1800, 10, 400, 300}, {1520, 10, 400, 300}},    // 1800 > 1720
             {{1720, 10, 400, 300}, {1720, 10, 400, 300}},    // not beyond
             {{-302, 10, 601, 300}, {0, 10, 601, 300}},       // half rounds down: 299 < 300
             {{-301, 10, 601, 300}, {-301, 10, 601, 300}},    // 300 is enough
             {{10, -250, 300, 400}, {10, 0, 300, 400}},       // top edge above the monitor
             {{10, -1, 300, 400}, {10, 0, 300, 400}},         // title bar and menu stay reachable
             {{10, 1000, 300, 300}, {10, 780, 300, 300}},     // 1000 > 930
             {{5000, 5000, 300, 300}, {1620, 780, 300, 300}}, // both edges at once
         }) {
        EXPECT_EQ(KeepOnMonitor(c.stored, Monitor), c.placed)
            << c.stored.Left << "," << c.stored.Top;
    }
}

TEST(KeepOnMonitor, LimitsTheSizeToTheMonitorAndSurvivesAnyStoredNumber)
{
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const TRect Monitor{1920, 24, 3200, 1024}; // a second monitor, 1280 x 1000, below a panel
    struct Case
    {
        TBounds stored;
        TBounds placed;
    };
    // The size is limited to between 1 and the monitor's before the position is judged: a width of
    // 100000 becomes 1280, and 2000 is not beyond 3200 - 640 = 2560, so the left edge stays. With
    // Max - 10 a plain sum of left edge and width would overflow an int, yet the window must land
    // at 3200 - 400 = 2800.
    for (const Case c : {
             Case{{2000, 100, 100000, 100000}, {2000, 100, 1280, 1000}},
             {{Max, Max, Max, Max}, {1920, 24, 1280, 1000}},
             {{Max - 10, Max - 10, 400, 300}, {2800, 724, 400, 300}},
             {{Min, Min, 400, 300}, {1920, 24, 400, 300}},
             {{Min, Min, Min, Min}, {1920, 24, 1, 1}},
             {{2000, 100, 0, -5}, {2000, 100, 1, 1}},
             {{2100, 200, 500, 400}, {2100, 200, 500, 400}},
         }) {
        EXPECT_EQ(KeepOnMonitor(c.stored, Monitor), c.placed)
            << c.stored.Left << "," << c.stored.Top << " " << c.stored.Width << "x"
            << c.stored.Height;
    }
}

TEST(FirstStartPosition, CentresBySizeAndNeverGoesNegative)
{
    struct Case
    {
        TSize main;
        TSize form;
        TPoint position;
    };
    // Half the difference in size, rounded down: (800 - 301) / 2 = 249. A form wider or higher
    // than the main window would get a negative coordinate and gets 0 instead.
    for (const Case c : {Case{{800, 600}, {300, 200}, {250, 200}},
                         {{800, 600}, {301, 201}, {249, 199}},
                         {{800, 600}, {900, 200}, {0, 200}},
                         {{800, 600}, {300, 700}, {250, 0}}}) {
        EXPECT_EQ(FirstStartPosition(c.main, c.form), c.position) << c.form.cx << "x" << c.form.cy;
    }
}

TEST_F(PlacementTest, SavePlacementStoresFramePositionSizeAndMonitor)
{
    QWidget Form;
    Form.setObjectName("TextDialog");
    Form.move(120, 80);
    Form.resize(300, 200);
    // An empty key stands for the form's object name, here TextDialog.
    FApp->SavePlacement(&Form, QString());
    FApp->SavePlacement(&Form, "Chosen");
    // The registry object is released first, so the values are read from the store and not from
    // their writer.
    FApp.reset();
    for (const QString Key : {"TextDialog", "Chosen"}) {
        const QString Prefix = "Software/Veltrix/Morvane/" + Key + "/";
        EXPECT_EQ(Stored(Prefix + "Left"), QString("120"));
        EXPECT_EQ(Stored(Prefix + "Top"), QString("80"));
        EXPECT_EQ(Stored(Prefix + "Width"), QString("300"));
        EXPECT_EQ(Stored(Prefix + "Height"), QString("200"));
        EXPECT_EQ(Stored(Prefix + "Monitor"), QString("0"));
    }
}

TEST_F(PlacementTest, SavePlacementOfAMaximisedWindowStoresItsNormalBounds)
{
    QWidget Form;
    Form.setObjectName("MainDialog");
    Form.move(40, 30);
    Form.resize(320, 240);
    Form.show();
    // Taken before showMaximized(), since x(), width() and the others describe the maximised
    // window afterwards.
    const TBounds Normal = BoundsOf(Form);
    Form.showMaximized();
    ASSERT_TRUE(Form.isMaximized());
    FApp->SavePlacement(&Form, QString());
    TRegIniFile* Reg = FApp->Registry();
    const QString Key = "MainDialog";
    EXPECT_EQ((TBounds{Reg->ReadInteger(Key, "Left", -1), Reg->ReadInteger(Key, "Top", -1),
                       Reg->ReadInteger(Key, "Width", -1), Reg->ReadInteger(Key, "Height", -1)}),
              Normal);
}

TEST_F(PlacementTest, LoadPlacementAppliesTheChosenParts)
{
    StorePlacement("GameOptionsDialog", 100, 50, 320, 240);
    struct Case
    {
        TPlacementOptions options;
        TBounds placed;
    };
    // A part not asked for keeps the form's own values although stored ones exist.
    for (const Case& c : {Case{{poPosition, poSize}, {100, 50, 320, 240}},
                          {{poPosition}, {100, 50, 200, 150}},
                          {{poSize}, {10, 20, 320, 240}},
                          {{}, {10, 20, 200, 150}}}) {
        QWidget Form;
        Form.setObjectName("GameOptionsDialog");
        Form.move(10, 20);
        Form.resize(200, 150);
        FApp->LoadPlacement(&Form, QString(), c.options);
        EXPECT_EQ(BoundsOf(Form), c.placed) << c.options.Bits();
    }
}

TEST_F(PlacementTest, LoadPlacementUsesTheKeyAndKeepsWhatIsMissing)
{
    TRegIniFile* Reg = FApp->Registry();
    Reg->WriteInteger("Chosen", "Left", 70);
    // "wide" is not a number, and Top and Height are not stored at all, so Left is the one value
    // that changes.
    Reg->WriteString("Chosen", "Width", "wide");
    QWidget Form;
    Form.setObjectName("Ignored");
    Form.move(10, 20);
    Form.resize(200, 150);
    FApp->LoadPlacement(&Form, "Chosen", {poPosition, poSize});
    EXPECT_EQ(BoundsOf(Form), (TBounds{70, 20, 200, 150}));
    EXPECT_FALSE(Reg->HasCurrentKey());
}

TEST_F(PlacementTest, LoadPlacementBringsTheWindowOntoTheMonitor)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        TBounds stored;
        TBounds placed;
    };
    // QRect::right() is x + width - 1, one less than the edge the placement works with, so the
    // expected position uses x() + width().
    for (const Case& c :
         {Case{{Screen.right() + 50, -1000, 400, 300},
               {Screen.x() + Screen.width() - 400, Screen.y(), 400, 300}},
          // What a window far too large once left behind: it comes back within the monitor.
          {{0, 0, 100000, 100000}, {Screen.x(), Screen.y(), Screen.width(), Screen.height()}}}) {
        StorePlacement("Far", c.stored.Left, c.stored.Top, c.stored.Width, c.stored.Height);
        QWidget Form;
        Form.setObjectName("Far");
        EXPECT_TRUE(FApp->LoadPlacement(&Form, QString(), {poPosition, poSize}).isEmpty());
        EXPECT_EQ(BoundsOf(Form), c.placed) << c.stored.Left << "," << c.stored.Width;
    }
}

TEST_F(PlacementTest, UnreadablePlacementValuesKeepTheFormsOwnAndAreNamed)
{
    StorePlacement("MainDialog", 30, 40, 320, 240);
    TRegIniFile* Reg = FApp->Registry();
    ASSERT_TRUE(Reg->OpenKey("MainDialog", false));
    Reg->WriteBinaryData("Width", QByteArray("\x01\x02"));
    QWidget Form;
    Form.setObjectName("MainDialog");
    Form.resize(200, 150);
    const QStringList Unreadable = FApp->LoadPlacement(&Form, QString(), {poPosition, poSize});
    // The unreadable value is reported with its key and does not stop the rest: Left, Top and
    // Height are applied, the width stays 200.
    EXPECT_EQ(Unreadable, QStringList{"MainDialog\\Width"});
    EXPECT_EQ(BoundsOf(Form), (TBounds{30, 40, 200, 240}));
}

TEST_F(PlacementTest, FirstStartCentresADialogByTheMainWindowsSize)
{
    QWidget Main;
    Main.resize(800, 600);
    TAppRegistry::SetApplicationMainWindow(&Main);
    struct Case
    {
        QSize size;
        QPoint position;
    };
    // Nothing is stored for AboutDialog, so the main window's size decides: (800 - 300) / 2 = 250
    // and (600 - 200) / 2 = 200.
    for (const Case& c : {Case{{300, 200}, {250, 200}}, {{900, 200}, {0, 200}}}) {
        QWidget Dialog;
        Dialog.setObjectName("AboutDialog");
        Dialog.move(5, 5);
        Dialog.resize(c.size);
        FApp->LoadPlacement(&Dialog, QString(), {poPosition, poSize});
        EXPECT_EQ(Dialog.pos(), c.position) << c.size.width();
        EXPECT_EQ(Dialog.size(), c.size);
    }
    // Loading must not store the centred position; that is left to SavePlacement.
    EXPECT_TRUE(StoredKeys().filter("AboutDialog").isEmpty());
}

TEST_F(PlacementTest, FirstStartLeavesTheMainWindowAndWindowsWithoutOne)
{
    QWidget Main;
    Main.setObjectName("MainDialog");
    Main.move(33, 44);
    Main.resize(800, 600);
    QWidget Dialog;
    Dialog.setObjectName("TextDialog");
    Dialog.move(5, 6);
    Dialog.resize(300, 200);

    FApp->LoadPlacement(&Dialog, QString(), {poPosition, poSize}); // no main window registered
    EXPECT_EQ(BoundsOf(Dialog), (TBounds{5, 6, 300, 200}));
    TAppRegistry::SetApplicationMainWindow(&Main);
    // The main window is not centred by its own size, which would move it to 0, 0.
    FApp->LoadPlacement(&Main, QString(), {poPosition, poSize});
    EXPECT_EQ(BoundsOf(Main), (TBounds{33, 44, 800, 600}));
}

TEST_F(PlacementTest, SavedPlacementComesBackInANewRun)
{
    {
        QWidget Form;
        Form.setObjectName("MainDialog");
        Form.move(60, 70);
        Form.resize(500, 400);
        FApp->SavePlacement(&Form, QString());
    }
    // The assignment destroys the old object after the new one is built, but before the new one
    // gets its keys and Loaded().
    FApp = std::make_unique<TAppRegistry>(nullptr);
    // Without the outer backslashes used in SetUp, the keys must still lead to the same place.
    FApp->SetCompanyKey("Software\\Veltrix");
    FApp->SetApplicationKey("Morvane");
    FApp->Loaded();
    QWidget Form;
    Form.setObjectName("MainDialog");
    FApp->LoadPlacement(&Form, QString(), {poPosition, poSize});
    EXPECT_EQ(BoundsOf(Form), (TBounds{60, 70, 500, 400}));
}
