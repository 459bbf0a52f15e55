/*
 * Builds three stacked groups of controls and moves the field, colour and grid settings between
 * them and the dialog's working record. Creating equips the five colour frames with one shared
 * colour dialog and picture, loading fills the controls, checking writes them back with range
 * tests, and storing reports the differences by group. While the page is open, two links work
 * between controls: typed sizes are mirrored while "Square" is checked, and "Pitch" follows
 * "Visible". The "Square" state is not part of the record; it lives in a global that creating
 * reads and storing writes.
 */
#include "settings/OptionsSceneryFrm.h"

#include "core/FieldLimits.h"
#include "settings/ErrorReport.h"
#include "settings/SelColorFrm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

// Written only by DoStoring, so closing the dialog without storing leaves the earlier state in
// force.
bool SquareSizeChecked = true;

namespace {

constexpr int PageHeight = 308;
constexpr int ColorRowSpacing = 4;
// The three groups fill the page's height; with these margins every row keeps its spacing.
constexpr QMargins GroupMargins(8, 4, 8, 4);
constexpr int MinGameSize = 1;
const char* const SInvalidSize = "Invalid game size (minimum is %1).";
const char* const SInvalidCellSize = "Invalid cell size.";

// The browse buttons' picture: three dots in red, green and blue.
QIcon BrowseIcon()
{
    constexpr int Size = 16;
    constexpr int Dot = 3;
    // A new pixmap has undefined content, so it must be filled before the dots are drawn. They
    // start at x = 2, 7 and 12, each 3 wide with gaps of 2, and cover rows 10 to 12 of 16.
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    const QColor Colors[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (int I = 0; I < 3; ++I)
        Painter.fillRect(2 + 5 * I, Size - 2 * Dot, Dot, Dot, Colors[I]);
    return QIcon(Picture);
}

// Gives the caption columns of Grids one width, that of the widest caption, so that the controls
// beside them stand in one column across the groups.
void AlignCaptionColumns(std::initializer_list<QGridLayout*> Grids)
{
    // Two passes are needed, as the width isn't known until every grid has been measured. With
    // widest captions of 40 and 30 pixels, both columns get a minimum of 40. Cells without an item
    // give null and are skipped, such as column 0 of the check box row in the "Grid" group.
    int Widest = 0;
    for (QGridLayout* Grid : Grids)
        for (int Row = 0; Row < Grid->rowCount(); ++Row)
            if (QLayoutItem* Item = Grid->itemAtPosition(Row, 0))
                Widest = std::max(Widest, Item->sizeHint().width());
    for (QGridLayout* Grid : Grids)
        Grid->setColumnMinimumWidth(0, Widest);
}

QGridLayout* GroupGrid(const QWidget* Page, const QString& Name)
{
    // The box must already exist under exactly this name and hold a grid, since neither lookup is
    // tested; the constructor therefore calls this only after the three groups are created.
    return qobject_cast<QGridLayout*>(Page->findChild<QGroupBox*>(Name)->layout());
}

} // namespace

TOptionsSceneryFrame::TOptionsSceneryFrame(TOptionsDialog* Owner) : TOptionsFrame(Owner)
{
    setObjectName(QStringLiteral("OptionsSceneryFrame"));
    resize(width(), PageHeight);
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);
    // The order of these calls is the order of the boxes on the page, from the top down.
    CreateDimensionsGroup();
    CreateColorsGroup();
    CreateGridGroup();
    for (const char* Group : {"GroupBoxSize", "GroupBoxColors", "GroupBoxGrid"})
        GroupGrid(this, QLatin1String(Group))->setContentsMargins(GroupMargins);
    AlignCaptionColumns({GroupGrid(this, QStringLiteral("GroupBoxColors")),
                         GroupGrid(this, QStringLiteral("GroupBoxGrid"))});
}

void TOptionsSceneryFrame::CreateDimensionsGroup()
{
    QGridLayout* Grid = AddGroupBox(QStringLiteral("Dimensions"), QStringLiteral("GroupBoxSize"));
    EditWidth = AddNumberEdit(Grid, 0, 0, QStringLiteral("&Width:"), QStringLiteral("EditWidth"));
    // Starts at column 3 because column 2 holds the "px" unit of the size edit in the row below.
    EditHeight =
        AddNumberEdit(Grid, 0, 3, QStringLiteral("&Height:"), QStringLiteral("EditHeight"));
    EditCellSize = AddNumberEdit(Grid, 1, 0, QStringLiteral("Si&ze:"),
                                 QStringLiteral("EditCellSize"), QStringLiteral("px"));
    EditCellSize->setToolTip(QStringLiteral("Cells graphics size in pixels"));
    // Below the height, where its caption has room: beside it the row would overrun the box.
    CheckBoxSquareSize =
        CreateCheckBox(QStringLiteral("Square"), QStringLiteral("CheckBoxSquareSize"));
    // Spans columns 3 and 4, the caption and the edit of the height above.
    Grid->addWidget(CheckBoxSquareSize, 1, 3, 1, 2);
    Grid->setColumnStretch(5, 1);
    // textEdited is emitted for the user's typing but not for setText. That keeps loading out of
    // the coupling and stops the handler's own setText from triggering it again. Edit is captured
    // by value because the lambda outlives the loop.
    for (QLineEdit* Edit : {EditWidth, EditHeight})
        connect(Edit, &QLineEdit::textEdited, this,
                [this, Edit] { Guarded([this, Edit] { EditWidthChange(Edit); }); });
}

void TOptionsSceneryFrame::CreateColorsGroup()
{
    QGridLayout* Grid = AddGroupBox(QStringLiteral("Colors"), QStringLiteral("GroupBoxColors"));
    ColorFrameSpace =
        AddColorFrame(Grid, 0, QStringLiteral("&Space:"), QStringLiteral("ColorFrameSpace"));
    ColorFrameAlive =
        AddColorFrame(Grid, 1, QStringLiteral("&Alive:"), QStringLiteral("ColorFrameAlive"));
    ColorFrameOld =
        AddColorFrame(Grid, 2, QStringLiteral("&Dying:"), QStringLiteral("ColorFrameOld"));
    ColorFrameNew =
        AddColorFrame(Grid, 3, QStringLiteral("&Born:"), QStringLiteral("ColorFrameNew"));
    Grid->setVerticalSpacing(ColorRowSpacing);
    Grid->setColumnStretch(2, 1);
}

void TOptionsSceneryFrame::CreateGridGroup()
{
    QGridLayout* Grid = AddGroupBox(QStringLiteral("Grid"), QStringLiteral("GroupBoxGrid"));
    ColorFrameRaster =
        AddColorFrame(Grid, 0, QStringLiteral("&Color:"), QStringLiteral("ColorFrameRaster"));
    CheckBoxIsRaster =
        CreateCheckBox(QStringLiteral("&Visible"), QStringLiteral("CheckBoxIsRaster"),
                       QStringLiteral("Shows/hides the grid"));
    CheckBoxIsPitch = CreateCheckBox(QStringLiteral("Pi&tch"), QStringLiteral("CheckBoxIsPitch"),
                                     QStringLiteral("Shows a pitch every 10 cells"));
    auto* Boxes = new QHBoxLayout;
    Boxes->addWidget(CheckBoxIsRaster);
    Boxes->addWidget(CheckBoxIsPitch);
    Boxes->addStretch(1);
    // Both boxes share one cell through a nested layout, so they line up with the colour frame
    // above and not with its caption.
    Grid->addLayout(Boxes, 1, 1);
    Grid->setColumnStretch(2, 1);
    connect(CheckBoxIsRaster, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBoxIsRasterClick(); }); });
}

TSelColorFrame* TOptionsSceneryFrame::AddColorFrame(QGridLayout* Grid, int Row,
                                                    const QString& Caption, const QString& Name)
{
    auto* Frame = new TSelColorFrame;
    Frame->setObjectName(Name);
    Frame->setFixedSize(Frame->sizeHint());
    // The buddy is the combo box inside the frame, so the access key puts the focus straight on
    // the list of colours.
    AddLabel(Grid, Row, 0, Caption, Frame->ComboBoxColors);
    Grid->addWidget(Frame, Row, 1);
    return Frame;
}

void TOptionsSceneryFrame::DoCreating()
{
    TOptionsFrame::DoCreating();
    const QIcon Browse = BrowseIcon();
    for (TSelColorFrame* Frame :
         {ColorFrameSpace, ColorFrameAlive, ColorFrameOld, ColorFrameNew, ColorFrameRaster}) {
        Frame->SetColorDialog(ColorDialog);
        Frame->SetBrowseIcon(Browse);
    }
    // Set here and not in DoLoading because the value doesn't come from the options record.
    CheckBoxSquareSize->setChecked(SquareSizeChecked);
}

void TOptionsSceneryFrame::DoLoading()
{
    const TGameOptions& Options = NewOptions();
    // Setting the texts is no edit of the user's, so the square coupling stays out of it: a
    // size that is not square shows, and comes back on OK, as it is.
    EditWidth->setText(QString::number(Options.Size.cx));
    EditHeight->setText(QString::number(Options.Size.cy));
    ColorFrameSpace->SetSelectedColor(Options.Colors[csSpace]);
    ColorFrameAlive->SetSelectedColor(Options.Colors[csAlive]);
    ColorFrameOld->SetSelectedColor(Options.Colors[csDying]);
    ColorFrameNew->SetSelectedColor(Options.Colors[csBorn]);
    ColorFrameRaster->SetSelectedColor(Options.RasterColor);
    EditCellSize->setText(QString::number(Options.CellSize));
    CheckBoxIsRaster->setChecked(Options.IsRaster);
    CheckBoxIsPitch->setChecked(Options.IsPitch);
    // setChecked emits toggled only when the state changes. A new box is unchecked, so loading a
    // hidden grid emits nothing, and "Pitch" would stay enabled without this call.
    CheckBoxIsRasterClick();
}

void TOptionsSceneryFrame::DoChecking()
{
    // The fields are written one after the other, so an error leaves the earlier ones already
    // replaced and the later ones as they were. A bad cell size, for instance, comes after the new
    // width and height are in the record, but before any colour is copied.
    TGameOptions& Options = NewOptions();
    const QString InvalidSize = QString::fromLatin1(SInvalidSize).arg(MinGameSize);
    Options.Size.cx = EditInteger(EditWidth);
    Require(Options.Size.cx >= MinGameSize, InvalidSize);
    Options.Size.cy = EditInteger(EditHeight);
    Require(Options.Size.cy >= MinGameSize, InvalidSize);
    // Must follow both minimum tests, so that the memory check is given only sizes of at least 1
    // by 1.
    RequireFieldFits(Options.Size);
    Options.CellSize = EditInteger(EditCellSize);
    Require(Options.CellSize >= 1 && Options.CellSize <= TGameOptions::MaxCellSize,
            QString::fromLatin1(SInvalidCellSize));
    Options.Colors[csSpace] = ColorFrameSpace->SelectedColor();
    Options.Colors[csAlive] = ColorFrameAlive->SelectedColor();
    Options.Colors[csDying] = ColorFrameOld->SelectedColor();
    Options.Colors[csBorn] = ColorFrameNew->SelectedColor();
    Options.RasterColor = ColorFrameRaster->SelectedColor();
    Options.IsRaster = CheckBoxIsRaster->isChecked();
    Options.IsPitch = CheckBoxIsPitch->isChecked();
}

// A new size must fit in the memory the machine has free now; the field that exists already
// is not checked again (its own memory is in use, not free).
void TOptionsSceneryFrame::RequireFieldFits(const TSize& Size) const
{
    // Compares with the record the dialog opened with. The working record would not do: DoChecking
    // has just written this size into it, so the two would always be equal.
    if (Size == Dialog()->Options.Size)
        return;
    // An empty text means that the size fits; otherwise the text itself becomes the error message.
    const QString Error = TFieldSizeCheck().Error(Size.cx, Size.cy);
    Require(Error.isEmpty(), Error);
}

void TOptionsSceneryFrame::DoStoring()
{
    using enum TGameOptions::TOption;
    ReportChange(goSize, &TGameOptions::Size);
    // CompareColors is true for equal colours, hence the negation. The four cell colours form one
    // group, while the grid colour is reported separately below.
    ReportChange(goColors, !NewOptions().CompareColors(Dialog()->Options.Colors));
    ReportChange(goCellSize, &TGameOptions::CellSize);
    ReportChange(goRasterColor, &TGameOptions::RasterColor);
    ReportChange(goIsRaster, &TGameOptions::IsRaster);
    ReportChange(goIsPitch, &TGameOptions::IsPitch);
    SquareSizeChecked = CheckBoxSquareSize->isChecked();
}

void TOptionsSceneryFrame::EditWidthChange(QLineEdit* Edited)
{
    // Checking the box changes neither edit by itself: 40 by 25 stays until the next typing.
    // Adding a 5 to the width then makes both 405.
    if (!CheckBoxSquareSize->isChecked())
        return;
    QLineEdit* Other = Edited == EditWidth ? EditHeight : EditWidth;
    // setText moves the cursor to the end and clears the undo history, so an edit that already
    // holds the text is left alone.
    if (Other->text() != Edited->text())
        Other->setText(Edited->text());
}

void TOptionsSceneryFrame::CheckBoxIsRasterClick()
{
    // Only the enabled state changes. A checked "Pitch" stays checked while the grid is hidden,
    // and DoChecking stores it that way.
    CheckBoxIsPitch->setEnabled(CheckBoxIsRaster->isChecked());
}
