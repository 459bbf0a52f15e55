/*
 * Drives a link widget with made-up pointer and mouse events and checks its text colour, size,
 * caption and the addresses it opens. The opener is shared by the whole class, so the fixture
 * swaps in one that collects addresses in Opened, and links made inside a test report there too.
 * Tests that run through a table of openings therefore clear Opened at the start of each case. The
 * opener must be reset before the fixture goes, which TearDown does.
 */
#include "about/WebLink.h"
#include "settings/ColorFns.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace {

// TColor keeps blue in the high byte and red in the low one, the reverse of the usual RRGGBB:
// 0xFF0000 is blue and 0x0000FF is red.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Navy = 0x800000;
constexpr TColor Purple = 0x800080;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x008000;

// A link on screen whose addresses are collected instead of opened.
class WebLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TWebLink::UrlOpener() = [this](const QUrl& Address) { Opened.push_back(Address); };
        Link.SetCaption("https://example.org/life");
        Link.show();
    }

    // The opener holds a pointer to this fixture, and each test gets a fixture of its own, so it
    // must not stay set after the test.
    void TearDown() override { TWebLink::UrlOpener() = nullptr; }

    // The colour the text of Subject is drawn in.
    static TColor ShownColor(const TWebLink& Subject)
    {
        // Converted to TColor so that the byte order matches the constants above.
        return ToTColor(Subject.palette().color(QPalette::WindowText));
    }
    TColor ShownColor() const { return ShownColor(Link); }

    static void Enter(TWebLink& Subject)
    {
        // The three points are the local, scene and global positions. The event goes straight to
        // the link and is handled before sendEvent returns, so the colour can be read right
        // afterwards.
        QEnterEvent Event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&Subject, &Event);
    }

    static void Leave(TWebLink& Subject)
    {
        QEvent Event(QEvent::Leave);
        QApplication::sendEvent(&Subject, &Event);
    }

    TWebLink Link{nullptr};
    std::vector<QUrl> Opened;
};

TEST_F(WebLinkTest, ANewLinkIsBlueUnderlinedAndShowsAHand)
{
    // A link of its own, because SetUp gave Link a caption, and an auto-sized link no longer has
    // its initial 75 x 17 then.
    TWebLink Fresh(nullptr);
    EXPECT_EQ(ShownColor(Fresh), Blue);
    EXPECT_TRUE(Fresh.font().underline());
    EXPECT_EQ(Fresh.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Fresh.size(), QSize(75, 17));
    EXPECT_EQ(Fresh.HotColor(), Navy);
    EXPECT_EQ(Fresh.BrowsedColor(), Purple);
    EXPECT_FALSE(Fresh.IsBrowsed());
}

TEST_F(WebLinkTest, TheTextColourFollowsThePointerAndTheOpening)
{
    enum TStep { StepEnter, StepLeave, StepClick, StepBrowse };
    struct Case
    {
        const char* Name;
        TColor Initial;
        std::vector<TStep> Steps;
        TColor Shown;
        size_t OpenedCount;
    };
    // The pointer's colour wins over the opened one when the pointer arrives later, but a click
    // shows the opened colour at once, even with the pointer still there. In "pointer left after a
    // click" the colour goes from green to navy, then purple, and stays purple on leaving instead
    // of going back to green.
    const Case Cases[] = {
        {"untouched", Blue, {}, Blue, 0},
        {"pointer over it", Blue, {StepEnter}, Navy, 0},
        {"pointer gone again", Blue, {StepEnter, StepLeave}, Blue, 0},
        {"own colour back after the pointer left", Green, {StepEnter, StepLeave}, Green, 0},
        {"opened", Blue, {StepBrowse}, Purple, 1},
        {"clicked while the pointer is over it", Blue, {StepEnter, StepClick}, Purple, 1},
        {"pointer left after a click", Green, {StepEnter, StepClick, StepLeave}, Purple, 1},
        {"pointer over an opened link", Blue, {StepBrowse, StepEnter}, Navy, 1},
        {"pointer left an opened link", Blue, {StepBrowse, StepEnter, StepLeave}, Purple, 1},
        {"opened twice", Blue, {StepBrowse, StepClick}, Purple, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TWebLink Subject(nullptr);
        Subject.SetCaption("https://example.org/life");
        Subject.show();
        Subject.SetFontColor(C.Initial);
        Opened.clear();
        for (const TStep Step : C.Steps) {
            if (Step == StepEnter)
                Enter(Subject);
            else if (Step == StepLeave)
                Leave(Subject);
            else if (Step == StepClick)
                QTest::mouseClick(&Subject, Qt::LeftButton);
            else
                Subject.Browse();
        }
        EXPECT_EQ(ShownColor(Subject), C.Shown);
        EXPECT_EQ(Opened.size(), C.OpenedCount);
    }
}

TEST_F(WebLinkTest, TheHotColourIsTheLinksOwn)
{
    Link.SetHotColor(Red);
    Enter(Link);
    EXPECT_EQ(ShownColor(), Red);
}

TEST_F(WebLinkTest, ANewBrowsedColourShowsAtOnceOnlyOnAnOpenedLink)
{
    // Before the opening the new colour is only stored and the text stays blue. After it, Green
    // replaces Red without another call of Browse.
    Link.SetBrowsedColor(Red);
    EXPECT_EQ(ShownColor(), Blue);
    Link.Browse();
    EXPECT_EQ(ShownColor(), Red);
    Link.SetBrowsedColor(Green);
    EXPECT_EQ(ShownColor(), Green);
    EXPECT_EQ(Link.BrowsedColor(), Green);
}

TEST_F(WebLinkTest, BrowsingOpensTheTextAsAWebAddress)
{
    struct Case
    {
        const char* Caption;
        QUrl Address;
    };
    const Case Cases[] = {
        {"https://example.org/life", QUrl("https://example.org/life")},
        {"www.example.org", QUrl("http://www.example.org")},
        {"mailto:life@example.org", QUrl("mailto:life@example.org")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Caption);
        Opened.clear();
        Link.SetCaption(C.Caption);
        Link.Browse();
        // Must stop the test on failure, since front() of an empty vector is undefined.
        ASSERT_EQ(Opened.size(), 1u);
        EXPECT_EQ(Opened.front(), C.Address);
        EXPECT_TRUE(Link.IsBrowsed());
    }
}

TEST_F(WebLinkTest, OnlyALeftClickCompletedOverTheLinkOpensIt)
{
    struct Case
    {
        const char* Name;
        Qt::MouseButton Button;
        QPoint Release; // where the button comes up, in the link's coordinates
        size_t OpenedCount;
    };
    const Case Cases[] = {
        {"left click", Qt::LeftButton, {5, 5}, 1},
        {"right click", Qt::RightButton, {5, 5}, 0},
        {"released beside the link", Qt::LeftButton, {-5, 5}, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Opened.clear();
        int Clicks = 0;
        Link.OnClick = [&Clicks](QObject*) { ++Clicks; };
        // Press and release are sent separately because mouseClick puts both at one point. The
        // release at {-5, 5} is 5 pixels left of the link.
        QTest::mousePress(&Link, C.Button, {}, {5, 5});
        QTest::mouseRelease(&Link, C.Button, {}, C.Release);
        EXPECT_EQ(Opened.size(), C.OpenedCount);
        EXPECT_EQ(size_t(Clicks), C.OpenedCount);
    }
}

TEST_F(WebLinkTest, ALinkThatShowsItsNameShowsAnAddressAfterARename)
{
    struct Case
    {
        const char* Caption;
        const char* CaptionAfter;
    };
    // "WebLink1" equals the old object name, so the rename puts an address in its place, not the
    // new name. The other caption differs from the name and is kept.
    const Case Cases[] = {
        {"WebLink1", "https://www.veltrix.com"},
        {"https://example.org/life", "https://example.org/life"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Caption);
        TWebLink Subject(nullptr);
        Subject.setObjectName("WebLink1");
        Subject.SetCaption(C.Caption);
        Subject.SetName("Veltrix");
        EXPECT_EQ(Subject.objectName(), "Veltrix");
        EXPECT_EQ(Subject.Caption(), C.CaptionAfter);
    }
}

TEST_F(WebLinkTest, AnAutoSizedLinkPlacedOnAFormTakesTheHeightOfOneLine)
{
    // Declared before Placed so that Placed is destroyed first and leaves its parent. In the other
    // order Form would delete a child that lives on the stack.
    QWidget Form; // in the same font as the link, so the font does not change
    TWebLink Placed(nullptr);
    const int OneLine = QFontMetrics(Form.font()).height();
    ASSERT_NE(Placed.height(), OneLine) << "the test needs a line height other than 17";
    Placed.setParent(&Form);
    EXPECT_EQ(Placed.height(), OneLine);
}

TEST_F(WebLinkTest, AnAutoSizedLinkTakesTheSizeOfItsText)
{
    const QFontMetrics Metrics(Link.font());
    Link.SetCaption("https://example.org/a/long/address/of/the/life/pages");
    const QSize Sized = Link.size();
    EXPECT_EQ(Sized, Metrics.size(0, Link.Caption()));
    // An empty text has no width to speak of, but the link must stay one line high.
    Link.SetCaption("");
    EXPECT_EQ(Link.height(), Metrics.height());
    // Brings the size back to Sized before auto-sizing is turned off; otherwise "x" would be
    // compared against the size left by the empty caption.
    Link.SetCaption("https://example.org/a/long/address/of/the/life/pages");
    Link.SetAutoSize(false);
    Link.SetCaption("x");
    EXPECT_EQ(Link.size(), Sized);
}

} // namespace
