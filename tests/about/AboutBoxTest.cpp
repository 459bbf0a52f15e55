/*
 * Checks the About box by executing it and looking at the dialog it shows. A test configures the
 * fixture's box and hands a callback to ExecuteAndLook; the callback examines the live dialog
 * before Ok is clicked, so its expectations run while Execute is still waiting. Colours are read
 * from a grabbed image of the dialog. The language tests use the box's property alone, and the
 * last test builds the form without a box.
 */
#include "about/AboutBox.h"
#include "about/WebLink.h"
#include "tests/TestSupport.h"
#include "tests/settings/DialogFixture.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <vector>

namespace {

const QString ProgramTitle = "Morvane";
const QString ProgramVersion = "Version " MORVANE_FILE_VERSION;
const QString ProgramCopyright = "Copyright © 2026 Veltrix";
const QColor IconColor(200, 30, 40);

// An About box as the main window keeps it, executed the way a person would use it.
class AboutBoxTest : public DialogTest
{
protected:
    // The window icon belongs to the application, not to a dialog, so one set by a test would
    // carry over into the next.
    void TearDown() override
    {
        QApplication::setWindowIcon(QIcon());
        DialogTest::TearDown();
    }

    // Executes the box, runs Look on its dialog while it is shown and then presses Ok.
    bool ExecuteAndLook(const std::function<void(TAboutDialog*)>& Look)
    {
        // The answer must be registered before Execute, which does not return until the dialog
        // closes. A failed ASSERT in Look leaves only Look, so the click still follows and the
        // dialog does not stay open.
        WhenModal<TAboutDialog>([Look](TAboutDialog* Dialog) {
            Look(Dialog);
            QTest::mouseClick(Dialog->ButtonOk, Qt::LeftButton);
        });
        return Box.Execute();
    }

    // The program's icon: a square of IconColor.
    static void SetWindowIcon(int Size)
    {
        QPixmap Icon(Size, Size);
        Icon.fill(IconColor);
        QApplication::setWindowIcon(QIcon(Icon));
    }

    static std::vector<TWebLink*> LinksOn(const TAboutDialog* Dialog)
    {
        const auto Found = Dialog->findChildren<TWebLink*>();
        return {Found.begin(), Found.end()};
    }

    // GoogleTest builds a new fixture for each test, so settings carry over between the cases of
    // one test but not between tests.
    TAboutBox Box{nullptr};
};

// Each case picks a language and three entry names; the labels must show the text of those
// entries, with the version behind a fixed "Version " prefix. A language without entries gives
// empty texts, so for $0407 the version label shows just the prefix.
TEST_F(AboutBoxTest, TheDialogShowsTheVersionEntriesOfItsLanguage)
{
    struct Case
    {
        const char* Name;
        const char* LanguageId;
        const char* TitleResName;
        const char* VersionResName;
        const char* CopyrightResName;
        QString Title;
        QString Version;
        QString Copyright;
    };
    const Case Cases[] = {
        {"the program's box", "$0409", "FileDescription", "FileVersion", "LegalCopyright",
         ProgramTitle, ProgramVersion, ProgramCopyright},
        {"the same language in decimal", "1033", "FileDescription", "FileVersion", "LegalCopyright",
         ProgramTitle, ProgramVersion, ProgramCopyright},
        {"a language without entries", "$0407", "FileDescription", "FileVersion", "LegalCopyright",
         "", "Version ", ""},
        {"other entries", "$409", "LegalCopyright", "FileDescription", "Comments", ProgramCopyright,
         "Version " + ProgramTitle, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Box.SetLanguageId(C.LanguageId);
        Box.SetTitleResName(C.TitleResName);
        Box.SetVersionResName(C.VersionResName);
        Box.SetCopyrightResName(C.CopyrightResName);
        EXPECT_TRUE(ExecuteAndLook([&C](TAboutDialog* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), "About");
            EXPECT_EQ(Dialog->LabelTitle->text(), C.Title);
            EXPECT_EQ(Dialog->LabelVersion->text(), C.Version);
            EXPECT_EQ(Dialog->LabelCopyright->text(), C.Copyright);
        }));
    }
}

TEST_F(AboutBoxTest, TheBoxCaptionIsItsOwn)
{
    Box.SetCaption("About Morvane");
    // The qualified call sets the caption through the base class, past the About box's own setter;
    // the dialog must still show the other one.
    Box.TDialogBox::SetCaption("ignored");
    ExecuteAndLook([](TAboutDialog* Dialog) { EXPECT_EQ(Dialog->windowTitle(), "About Morvane"); });
}

TEST_F(AboutBoxTest, TheLanguageReadsBackAsHexadecimal)
{
    EXPECT_EQ(Box.LanguageId(), "$0409");
    struct Case
    {
        const char* Written;
        const char* Read;
    };
    // Decimal and hexadecimal spellings are read into 32 bits and written back as "$" with at
    // least four upper-case digits: 1031 = 4 * 256 + 7 gives $0407, 7 is padded to $0007, and -1
    // becomes $FFFFFFFF as two's complement. A leading blank is accepted.
    const Case Cases[] = {
        {"$0407", "$0407"},         {"1031", "$0407"},   {"$407", "$0407"},
        {"0x0407", "$0407"},        {" $0407", "$0407"}, {"$ffff", "$FFFF"},
        {"$12345", "$12345"},       {"7", "$0007"},      {"-1", "$FFFFFFFF"},
        {"$FFFFFFFF", "$FFFFFFFF"}, {"+1033", "$0409"},  {"-2147483648", "$80000000"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Written);
        Box.SetLanguageId(C.Written);
        EXPECT_EQ(Box.LanguageId(), C.Read);
    }
}

TEST_F(AboutBoxTest, ALanguageThatIsNoNumberIsRefused)
{
    // The limits differ by notation: $100000000 needs 33 bits, while the decimal 2147483648 is one
    // more than a signed 32-bit number holds. A blank after the digits is refused, unlike one
    // before them.
    const char* const Texts[] = {"",       "German", "$",          "$04 07",     "0407h",
                                 "$0407 ", "--1",    "$100000000", "2147483648", "0x"};
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        Box.SetLanguageId("$0407");
        EXPECT_TRUE(RaisesMessage([this, Text] { Box.SetLanguageId(Text); },
                                  QString("'%1' is not a valid integer value").arg(Text)));
        EXPECT_EQ(Box.LanguageId(), "$0407");
    }
}

TEST_F(AboutBoxTest, LinksStandBelowTheInformationAboveTheButtons)
{
    const QString LongLine = "Conway's Life with the rule B3/S23 on a finite field, drawn, run "
                             "and recorded as a film by anyone who cares to watch gliders.";
    struct Case
    {
        const char* Name;
        QStringList Info;
        QStringList Links;
        int MinInfoLines; // the text takes at least this many lines
    };
    const Case Cases[] = {
        {"neither", {}, {}, 0},
        {"two lines and two links",
         {"Made by Veltrix.", LongLine},
         {"https://example.org/life", "https://example.org/gliders"},
         3},
        {"a link alone", {}, {"https://example.org/life"}, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Box.SetInfo(C.Info);
        Box.SetLinks(C.Links);
        ExecuteAndLook([this, &C](TAboutDialog* Dialog) {
            const QLabel* Info = Dialog->LabelInfo;
            // Every information line ends with a newline, the last one too, while an empty list
            // gives an empty text without one.
            EXPECT_EQ(Info->text(), C.Info.isEmpty() ? QString() : C.Info.join('\n') + '\n');
            EXPECT_EQ(Info->pos(), QPoint(112, 104));
            EXPECT_EQ(Info->width(), Dialog->LabelTitle->width());
            EXPECT_GE(Info->height(), C.MinInfoLines * Dialog->fontMetrics().height());
            // Top is the first free pixel row below what has been checked so far. It moves down by
            // each link's height, so the links must follow one another without a gap.
            int Top = Info->y() + Info->height();
            const std::vector<TWebLink*> Links = LinksOn(Dialog);
            ASSERT_EQ(Links.size(), size_t(C.Links.size()));
            for (size_t i = 0; i < Links.size(); ++i) {
                const TWebLink* Link = Links[i];
                EXPECT_EQ(Link->Caption(), C.Links[qsizetype(i)]);
                EXPECT_EQ(Link->geometry(), QRect(Info->x(), Top, Info->width(), Link->height()));
                EXPECT_EQ(Link->height(), Dialog->fontMetrics().height());
                EXPECT_TRUE(Link->isVisible());
                EXPECT_EQ(Link->Owner(), &Box);
                Top += Link->height();
            }
            // Below the last link come a gap of 16 pixels and the button panel of 33, together 49,
            // so the panel ends at the dialog's lower edge.
            EXPECT_EQ(Dialog->height(), Top + 49);
            EXPECT_EQ(Dialog->PanelButtons->geometry(), QRect(0, Top + 16, 375, 33));
        });
    }
}

TEST_F(AboutBoxTest, ExecutingAgainDoesNotDoubleTheLinks)
{
    Box.SetInfo({"Made by Veltrix."});
    Box.SetLinks({"https://example.org/life", "https://example.org/gliders"});
    // A kept dialog is used again for the second run and must replace its links; any left over
    // would raise the count or the height.
    for (const bool Temporary : {true, false}) {
        SCOPED_TRACE(Temporary ? "temporary dialog" : "kept dialog");
        Box.SetTemporaryDialog(Temporary);
        std::vector<int> Heights;
        for (int Run = 0; Run < 2; ++Run) {
            ExecuteAndLook([&Heights](TAboutDialog* Dialog) {
                EXPECT_EQ(LinksOn(Dialog).size(), 2u);
                Heights.push_back(Dialog->height());
            });
        }
        ASSERT_EQ(Heights.size(), 2u);
        EXPECT_EQ(Heights[0], Heights[1]);
    }
}

TEST_F(AboutBoxTest, TheIconIsCentredBesideTheVersionLine)
{
    struct Case
    {
        int Size;
        QRect Covered;
    };
    // The icon is centred on (54, 48), so its corner lies half its size before that: 54 - 16 = 38
    // and 48 - 16 = 32 for the large one.
    const Case Cases[] = {{32, {38, 32, 32, 32}}, {16, {46, 40, 16, 16}}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Size);
        SetWindowIcon(C.Size);
        ExecuteAndLook([&C](TAboutDialog* Dialog) {
            const QImage Shot = Dialog->grab().toImage();
            const QRect& R = C.Covered;
            for (const QPoint Inside : {R.topLeft(), R.topRight(), R.bottomLeft(), R.bottomRight()})
                EXPECT_EQ(Shot.pixelColor(Inside), IconColor) << Inside.x() << "," << Inside.y();
            // QRect's bottomRight() is the last pixel inside, (69, 63) for the large icon, so one
            // step further right or down must already show another colour.
            for (const QPoint Outside :
                 {R.topLeft() - QPoint(1, 0), R.topLeft() - QPoint(0, 1),
                  R.bottomRight() + QPoint(1, 0), R.bottomRight() + QPoint(0, 1)})
                EXPECT_NE(Shot.pixelColor(Outside), IconColor) << Outside.x() << "," << Outside.y();
        });
    }
}

TEST_F(AboutBoxTest, OnDrawSymbolDrawsTheSymbolAreaInsteadOfTheIcon)
{
    SetWindowIcon(32);
    struct TCall
    {
        QObject* Sender;
        TRect DrawRect;
        TPoint Center;
    };
    std::optional<TCall> Call;
    Box.OnDrawSymbol = [&Call](QObject* Sender, QPainter& Canvas, const TRect& DrawRect,
                               const TPoint& Center) {
        Call = TCall{Sender, DrawRect, Center};
        Canvas.fillRect(DrawRect.Left, DrawRect.Top, DrawRect.Width(), DrawRect.Height(),
                        Qt::green);
    };
    ExecuteAndLook([this, &Call](TAboutDialog* Dialog) {
        // Grabbing paints the dialog, so the handler has run by the time Call is examined.
        const QImage Shot = Dialog->grab().toImage();
        ASSERT_TRUE(Call.has_value());
        EXPECT_EQ(Call->Sender, &Box);
        // The symbol area is the strip left of the labels over the full height; its right edge 108
        // is exclusive, so column 107 is painted and column 108 is not.
        EXPECT_EQ(Call->DrawRect, (TRect{0, 0, 108, Dialog->height()}));
        EXPECT_EQ(Call->Center, (TPoint{54, 48}));
        for (const QPoint Inside : {QPoint(0, 0), QPoint(54, 48), QPoint(107, 100)})
            EXPECT_EQ(Shot.pixelColor(Inside), QColor(Qt::green));
        EXPECT_NE(Shot.pixelColor(108, 0), QColor(Qt::green));
    });
}

TEST_F(AboutBoxTest, AnAnimationPlaysInTheCornerInsteadOfTheIcon)
{
    // One blue pixel, as an animated image of one frame.
    const QByteArray Gif = QByteArray::fromHex("474946383961010001008000000000ff000000"
                                               "21f90400000000002c00000000010001000002024401003b");
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("Globe.gif");
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Gif);
    File.close();
    // The icon is set only so that its absence can be seen: the pixel at its centre must not have
    // its colour.
    SetWindowIcon(32);
    Box.SetAviResName(Path);
    ExecuteAndLook([](TAboutDialog* Dialog) {
        const auto* Animate = Dialog->findChild<QLabel*>("Animate");
        ASSERT_NE(Animate, nullptr);
        EXPECT_EQ(Animate->geometry(), QRect(0, 0, 108, 84));
        ASSERT_NE(Animate->movie(), nullptr);
        EXPECT_EQ(Animate->movie()->currentImage().pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_NE(Dialog->grab().toImage().pixelColor(54, 48), IconColor);
    });
}

TEST_F(AboutBoxTest, TheFormPlacesItsControlsAsDesigned)
{
    TAboutDialog Dialog(nullptr);
    Dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(Dialog.windowTitle(), "About");
    EXPECT_EQ(Dialog.size(), QSize(375, 235));
    struct Case
    {
        const QWidget* Control;
        QRect Geometry;
        QString Text; // of a label
    };
    const Case Cases[] = {
        {Dialog.Bevel, {108, 84, 257, 13}, {}},
        {Dialog.LabelTitle, {112, 16, 245, 17}, "<Title>"},
        {Dialog.LabelVersion, {112, 40, 245, 17}, "<Version>"},
        {Dialog.LabelCopyright, {112, 64, 245, 17}, "<Copyright>"},
        {Dialog.ButtonOk, {197, 205, 75, 25}, {}},
        {Dialog.ButtonCancel, {288, 205, 75, 25}, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Control->objectName().toStdString());
        // mapTo gives dialog coordinates whatever the control's parent is; pos() would be relative
        // to a panel that holds it.
        EXPECT_EQ(C.Control->mapTo(&Dialog, QPoint(0, 0)), C.Geometry.topLeft());
        EXPECT_EQ(C.Control->size(), C.Geometry.size());
        if (const auto* Label = qobject_cast<const QLabel*>(C.Control)) {
            EXPECT_EQ(Label->text(), C.Text);
            // Plain text keeps angle brackets, as in the placeholder "<Title>", from being taken
            // for markup.
            EXPECT_EQ(Label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(Dialog.LabelInfo->pos(), QPoint(112, 104));
    EXPECT_TRUE(Dialog.LabelInfo->wordWrap());
}

} // namespace
