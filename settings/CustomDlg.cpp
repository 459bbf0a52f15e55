/*
 * Gives dialogs an Ok and Cancel row, a stored placement and overridable steps. Execute
 * initialises once, prepares, and for a modal dialog runs exec; accept and reject both end in
 * done, where CloseQuery may keep the dialog open. Placement is loaded before the first show and
 * saved at each hide the program causes.
 */
#include "settings/CustomDlg.h"

#include "settings/ErrorReport.h"
#include "settings/RegFns.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Exactly the top margin, the button and the bottom margin: 3 + 25 + (2 + 3) = 33. Change them
// together.
constexpr int ButtonPanelHeight = 33;
constexpr int ButtonMargin = 3;
constexpr int PanelPadding = 2; // inside the panel, at its right and bottom edges

QPushButton* CreateButton(const QString& Caption, QWidget* Parent)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setFixedSize(ButtonWidth, ButtonHeight);
    return Button;
}

} // namespace

TCustomDialog::TCustomDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CustomDialog"));
    QFont DialogFont(QStringLiteral("Tahoma"));
    DialogFont.setPointSize(8);
    setFont(DialogFont);
    resize(299, 313);
    CreateButtonPanel();
}

// Hiding here still reaches this class's hideEvent, which saves the placement; in the base
// destructor it would be too late. A derived DoHide no longer runs, as the derived part is already
// gone.
TCustomDialog::~TCustomDialog()
{
    if (isVisible())
        hide();
}

void TCustomDialog::CreateButtonPanel()
{
    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedHeight(ButtonPanelHeight);
    ButtonOk = CreateButton(QStringLiteral("Ok"), PanelButtons);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = CreateButton(QStringLiteral("Cancel"), PanelButtons);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    FButtonLayout = new QHBoxLayout(PanelButtons);
    FButtonLayout->setContentsMargins(0, ButtonMargin, PanelPadding + ButtonMargin,
                                      PanelPadding + ButtonMargin);
    FButtonLayout->setSpacing(2 * ButtonMargin);
    FButtonLayout->addStretch(1);
    FButtonLayout->addWidget(ButtonOk);
    FButtonLayout->addWidget(ButtonCancel);

    FFormLayout = new QVBoxLayout(this);
    FFormLayout->setContentsMargins(0, 0, 0, 0);
    FFormLayout->setSpacing(0);
    FFormLayout->addWidget(PanelButtons, 0, Qt::AlignBottom);

    // The connection is kept so that ClearOkResult can cut this one alone; afterwards Ok closes
    // nothing until a derived dialog connects its own handler.
    FOkResult = connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomDialog::ClearOkResult()
{
    disconnect(FOkResult);
}

bool TCustomDialog::Execute()
{
    // The flag is set in the base DoInitialize, so an override must call it or initialisation
    // repeats in DoShow.
    if (!FInitialized)
        DoInitialize();
    DoBeforeExecute();
    // A non-modal dialog gets true without waiting for an answer, so true does not mean Ok here.
    if (!FModal)
        return true;
    return exec() == Accepted;
}

bool TCustomDialog::IsModal() const
{
    return isVisible() && isModal();
}

void TCustomDialog::done(int Result)
{
    // Starts false, so the dialog closes only if CloseQuery ran to its end and agreed.
    bool MayClose = false;
    Guarded([&] { MayClose = CloseQuery(Result); });
    if (MayClose)
        QDialog::done(Result);
}

void TCustomDialog::DoInitialize()
{
    FInitialized = true;
}

void TCustomDialog::DoBeforeExecute() {}

bool TCustomDialog::DoAfterExecute()
{
    return true;
}

bool TCustomDialog::CloseQuery(int Result)
{
    // DoAfterExecute is asked only after Ok; cancelling skips it.
    return Result != Accepted || DoAfterExecute();
}

void TCustomDialog::DoShow()
{
    // Covers a dialog shown without Execute.
    if (!FInitialized)
        DoInitialize();
}

void TCustomDialog::DoHide() {}

// The placement is restored when the dialog is first shown: in the constructor a derived
// dialog has not yet set its object name, size and border.
void TCustomDialog::setVisible(bool Visible)
{
    if (Visible && !FPlacementRestored) {
        // Set before restoring, so the attempt is made just once, whatever its outcome.
        FPlacementRestored = true;
        Guarded([this] { RestorePlacement(); });
    }
    QDialog::setVisible(Visible);
}

void TCustomDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, as when a minimised window is restored, and
    // are no new showing.
    if (Event->spontaneous())
        return;
    Guarded([this] { DoShow(); });
    ApplyBorder();
}

void TCustomDialog::hideEvent(QHideEvent* Event)
{
    QDialog::hideEvent(Event);
    if (Event->spontaneous())
        return;
    Guarded([this] { StorePlacement(); });
    Guarded([this] { DoHide(); });
}

void TCustomDialog::RestorePlacement()
{
    if (TAppRegistry* Registry = TAppRegistry::DefaultRegistry()) {
        // A dialog of fixed size restores its position only, keeping the size its code gave it.
        const TPlacementOptions Options =
            FResizable ? TPlacementOptions{poPosition, poSize} : TPlacementOptions{poPosition};
        Registry->LoadPlacement(this, QString(), Options);
    }
}

// Fixed only once the dialog is shown, so that derived dialogs may size themselves until then,
// also while they initialise.
void TCustomDialog::ApplyBorder()
{
    if (!FResizable)
        setFixedSize(size());
}

void TCustomDialog::StorePlacement()
{
    if (TAppRegistry* Registry = TAppRegistry::DefaultRegistry())
        Registry->SavePlacement(this, QString());
}
