/*
 * Shows a list of chapters beside the page of the chosen one and drives the pages through loading,
 * checking and storing. Chapters come from a static list shared by all options dialogs, which the
 * constructor copies, or from RegisterChapter for one dialog alone. Pages from the shared list are
 * normally created when first chosen, and later actions reach only pages that exist. FChapterIndex
 * is the shown chapter, -1 for none, and SetChapterIndex keeps page and list mark in step with it.
 * The last chapter is read on construction and written whenever the dialog hides.
 */
#include "settings/OptionsDlg.h"

#include "core/Exception.h"
#include "settings/ErrorReport.h"
#include "settings/RegFns.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString OptionsSection = QStringLiteral("Options");
const QString FirstChapterVisibleIdent = QStringLiteral("FirstChapterVisible");

constexpr int ChapterListWidth = 146;
constexpr int ChapterListMargin = 3;
constexpr int BevelHeight = 7;
constexpr int BevelLineOffset = 5; // the line lies along the bevel's bottom edge

// A list item with the control that shows its chapter, once that exists.
class TChapterItem : public QListWidgetItem
{
public:
    explicit TChapterItem(const QString& Text) : QListWidgetItem(Text, nullptr, UserType) {}

    // Turns null by itself when the control is deleted elsewhere, so no dead page is ever called.
    QPointer<QWidget> Control;
};

QString ItemText(const QString& Caption)
{
    // The blank is part of the item's text: "Tools" is listed as " Tools". FindChapter compares in
    // this form, so both must build it here.
    return QLatin1Char(' ') + Caption;
}

} // namespace

TOptionsDialog::TOptionsDialog(QWidget* Parent) : TCustomDialog(Parent)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    resize(525, 308);
    CreateControls();
    FormCreate();
}

TOptionsDialog::~TOptionsDialog()
{
    // Hiding must happen while this class still exists: from the base destructor the virtual
    // DoHide would no longer reach this class, and the chapter would not be stored.
    if (isVisible())
        hide();
}

void TOptionsDialog::CreateControls()
{
    PanelButtons->setFixedHeight(35);
    ButtonLayout()->setContentsMargins(0, 5, 5, 5);
    // Without this OK would close the dialog by itself, before the pages are checked and stored.
    ClearOkResult();
    connect(ButtonOk, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonOkClick(); }); });

    PanelControls = new QWidget(this);
    PanelControls->setObjectName(QStringLiteral("PanelControls"));
    // Index 0 puts the area above the button panel; the stretch of 1 gives it the height that is
    // left.
    FormLayout()->insertWidget(0, PanelControls, 1);

    ListBoxChapters = new QListWidget(PanelControls);
    ListBoxChapters->setObjectName(QStringLiteral("ListBoxChapters"));
    ListBoxChapters->setFixedWidth(ChapterListWidth);
    ListBoxChapters->setUniformItemSizes(true);
    // Mouse, keyboard and setCurrentRow all end up in this handler, so it also runs for changes
    // made by SetChapterIndex.
    connect(ListBoxChapters, &QListWidget::itemSelectionChanged, this,
            [this] { Guarded([this] { ListBoxChaptersClick(); }); });

    PanelChapter = new QWidget(PanelControls);
    PanelChapter->setObjectName(QStringLiteral("PanelChapter"));
    Bevel1 = new QFrame(PanelChapter);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(BevelHeight);
    Bevel1->setContentsMargins(0, BevelLineOffset, 0, 0);

    FChapterLayout = new QVBoxLayout(PanelChapter);
    FChapterLayout->setContentsMargins(0, 0, 0, 0);
    FChapterLayout->setSpacing(0);
    // The bevel stays the last entry; AlignChapterTop inserts controls in front of it.
    FChapterLayout->addWidget(Bevel1, 0, Qt::AlignBottom);

    auto* ListColumn = new QVBoxLayout;
    ListColumn->setContentsMargins(ChapterListMargin, ChapterListMargin, ChapterListMargin, 0);
    ListColumn->addWidget(ListBoxChapters);
    auto* ControlsLayout = new QHBoxLayout(PanelControls);
    ControlsLayout->setContentsMargins(0, 0, 0, 0);
    ControlsLayout->setSpacing(0);
    ControlsLayout->addLayout(ListColumn);
    ControlsLayout->addWidget(PanelChapter, 1);
}

// ---------------------------------------------------------------------------------------------
// The chapter list shared by all options dialogs

QList<TOptionsDialog::TChapterInfo>& TOptionsDialog::ChapterList()
{
    // Built on the first call, so registering works at any time, even during static
    // initialisation.
    static QList<TChapterInfo> Chapters;
    return Chapters;
}

// Only dialogs constructed afterwards list the chapter. The call may move the entries, so a
// pointer from FindChapter must not be kept across it.
void TOptionsDialog::RegisterChapterFrameClass(TChapterFrameClass ChapterFrameClass,
                                               const QString& Caption, bool First)
{
    TChapterInfo Info{Caption, std::move(ChapterFrameClass)};
    if (First)
        ChapterList().prepend(std::move(Info));
    else
        ChapterList().append(std::move(Info));
}

const TOptionsDialog::TChapterInfo* TOptionsDialog::FindChapter(const QString& Text)
{
    // The caption is the only link between item and entry, so captions must differ in more than
    // case: the first match wins.
    for (const TChapterInfo& Info : ChapterList())
        if (ItemText(Info.Caption).compare(Text, Qt::CaseInsensitive) == 0)
            return &Info;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Chapters of this dialog

QListWidgetItem* TOptionsDialog::AddChapterItem(const QString& Caption, int Row)
{
    auto* Item = new TChapterItem(ItemText(Caption));
    Item->setSizeHint(QSize(0, FItemHeight));
    // The list widget takes ownership of the item.
    ListBoxChapters->insertItem(Row, Item);
    return Item;
}

void TOptionsDialog::RegisterChapter(const QString& Caption, QWidget* Control, bool First)
{
    AlignChapterTop(Control);
    Control->hide();
    auto* Item = static_cast<TChapterItem*>(AddChapterItem(Caption, First ? 0 : ChapterCount()));
    // With its control set, the item is served by ChapterControl without a look at the shared
    // list.
    Item->Control = Control;
    if (First && FChapterIndex != -1)
        ++FChapterIndex; // the shown chapter moved down by one
}

void TOptionsDialog::SetChapterItemHeight(int Height)
{
    FItemHeight = Height;
    for (int I = 0; I < ChapterCount(); ++I)
        ListBoxChapters->item(I)->setSizeHint(QSize(0, Height));
}

int TOptionsDialog::ChapterCount() const
{
    return ListBoxChapters->count();
}

// Never creates a page: the answer is null for a page not yet created and for an index outside the
// list.
QWidget* TOptionsDialog::ItemControl(int Index) const
{
    const auto* Item = dynamic_cast<const TChapterItem*>(ListBoxChapters->item(Index));
    return Item ? Item->Control.data() : nullptr;
}

// The page of item Index, created on its first use.
QWidget* TOptionsDialog::ChapterControl(int Index)
{
    auto* Item = dynamic_cast<TChapterItem*>(ListBoxChapters->item(Index));
    if (!Item)
        return nullptr;
    if (Item->Control)
        return Item->Control;
    const TChapterInfo* Chapter = FindChapter(Item->text());
    if (!Chapter)
        return nullptr;
    TChapterFrame* Frame = Chapter->ChapterFrameClass(this);
    // Set before the actions run, so that a call back for this item finds the page and does not
    // create a second one.
    Item->Control = Frame;
    Frame->setParent(PanelChapter);
    // Stays hidden until SetChapterIndex shows it, so pages can also be created in advance.
    Frame->hide();
    Frame->DoAction(oaCreating);
    Frame->DoAction(oaLoading);
    return Frame;
}

void TOptionsDialog::AlignChapterTop(QWidget* Control)
{
    if (Control->parentWidget() != PanelChapter)
        Control->setParent(PanelChapter);
    // Freezes the present height, so the control must have its final height before this call.
    Control->setFixedHeight(Control->height());
    // Taken out first, so that a repeated call does not leave the control in the layout twice.
    FChapterLayout->removeWidget(Control);
    FChapterLayout->insertWidget(FChapterLayout->indexOf(Bevel1), Control, 1, Qt::AlignTop);
}

void TOptionsDialog::DoAction(TOptionsAction State)
{
    // Pages never opened are skipped, so OK leaves their settings as they were.
    for (int I = 0; I < ChapterCount(); ++I)
        if (auto* Frame = qobject_cast<TChapterFrame*>(ItemControl(I)))
            Frame->DoAction(State);
}

void TOptionsDialog::SetChapterIndex(int Value)
{
    // Also ends the recursion: marking the row below fires the selection handler, which calls back
    // with the same value.
    if (Value == FChapterIndex)
        return;
    // With five chapters -1 to 4 are valid; -1 shows no page.
    if (Value < -1 || Value >= ChapterCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Value));
    if (QWidget* Shown = FChapterIndex != -1 ? ItemControl(FChapterIndex) : nullptr)
        Shown->hide();
    if (Value != -1)
        if (QWidget* Control = ChapterControl(Value))
            Control->show();
    // Must be set before the row is marked, or the handler would see the old index and switch a
    // second time.
    FChapterIndex = Value;
    ListBoxChapters->setCurrentRow(Value);
}

void TOptionsDialog::SetFramesOnDemand(bool Value)
{
    if (Value == FFramesOnDemand)
        return;
    FFramesOnDemand = Value;
    // Switching to false creates all missing pages at once; switching to true keeps those that
    // exist.
    if (!Value)
        for (int I = 0; I < ChapterCount(); ++I)
            ChapterControl(I);
}

int TOptionsDialog::OpeningChapterIndex() const
{
    // The stored index may not fit the present list: 5 with five chapters opens chapter 0. A
    // stored -1 is valid and opens no page.
    if (FFirstChapterVisible >= -1 && FFirstChapterVisible < ChapterCount())
        return FFirstChapterVisible;
    return ChapterCount() > 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TOptionsDialog::FormCreate()
{
    FFramesOnDemand = true;
    FFirstChapterVisible = 0;
    FChapterIndex = -1;
    // Without a registry the dialog opens on chapter 0.
    if (TAppRegistry* Registry = TAppRegistry::DefaultRegistry())
        FFirstChapterVisible =
            Registry->Registry()->ReadInteger(OptionsSection, FirstChapterVisibleIdent, 0);
    for (const TChapterInfo& Info : ChapterList())
        AddChapterItem(Info.Caption, ChapterCount());
}

void TOptionsDialog::FormShow()
{
    SetChapterIndex(OpeningChapterIndex());
}

void TOptionsDialog::FormDestroy()
{
    // Runs at every hide, so the chapter is remembered after Cancel too.
    if (TAppRegistry* Registry = TAppRegistry::DefaultRegistry())
        Registry->Registry()->WriteInteger(OptionsSection, FirstChapterVisibleIdent, FChapterIndex);
}

void TOptionsDialog::ListBoxChaptersClick()
{
    const QList<QListWidgetItem*> Selected = ListBoxChapters->selectedItems();
    if (!Selected.isEmpty())
        SetChapterIndex(ListBoxChapters->row(Selected.first()));
    else if (FChapterIndex != -1)
        // Ctrl+click on the marked chapter unmarks it; its page stays shown, so mark it again.
        ListBoxChapters->setCurrentRow(FChapterIndex, QItemSelectionModel::ClearAndSelect);
}

void TOptionsDialog::ButtonOkClick()
{
    // All pages are checked before the first one stores. An exception in either step skips accept,
    // so the error is reported and the dialog stays open.
    DoAction(oaChecking);
    DoAction(oaStoring);
    accept();
}

void TOptionsDialog::DoShow()
{
    // The opening page is created and shown before the base does its part of the showing.
    FormShow();
    TCustomDialog::DoShow();
}

void TOptionsDialog::DoHide()
{
    FormDestroy();
    TCustomDialog::DoHide();
}
