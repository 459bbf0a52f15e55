// Film recording: the run of the field as an animated GIF.

#include "settings/ErrorReport.h"
#include "ui/Document.h"
#include "ui/GifFilm.h"
#include "ui/MainDlg.h"

#include <QAction>
#include <QFileDialog>
#include <QScopeGuard>
#include <algorithm>

bool TMainDialog::Filming() const
{
    return FGifAnimation != nullptr;
}

void TMainDialog::SetFilming(bool Value)
{
    ActionFilm->setChecked(Value);
    if (Value == Filming())
        return;
    // A film that could not start leaves the mark off again.
    const auto syncMark = qScopeGuard([this] { ActionFilm->setChecked(Filming()); });
    if (Value)
        StartFilm();
    else
        EndFilm();
}

void TMainDialog::StartFilm()
{
    const TRect region = HasSelection() ? Selection() : Game().Rect();
    // Stored settings are taken as they are: the film uses them within the options page's range.
    const int scale = std::max(FOptions.GifSize, 1);
    const QString tooLarge = TGifFilm::ScreenSizeError(region.Width(), region.Height(), scale);
    if (!tooLarge.isEmpty())
        throw Exception(tooLarge);
    FGifRect = region;
    FGifScale = scale;
    FGifFrameCount = 0;
    FGifAnimation = std::make_unique<TGifFilm>(region.Width() * scale, region.Height() * scale);
    try {
        AddGifFrame();
    } catch (...) {
        FGifAnimation.reset();
        throw;
    }
}

// Asks where to save the film until it is written or the question is cancelled; a cancelled
// question drops the film. Errors are reported here, so that a run that stops on the way is left
// fully stopped.
void TMainDialog::EndFilm()
{
    const std::unique_ptr<TGifFilm> film = std::move(FGifAnimation);
    if (FGifFrameCount <= 0)
        return;
    while (SaveGifDialog->exec() == QDialog::Accepted &&
           !SaveGifDialog->selectedFiles().isEmpty()) {
        try {
            const QString fileName = SaveGifDialog->selectedFiles().constFirst();
            WithProgress("Saving the film...", false, [&] { film->SaveToFile(fileName); });
            return;
        } catch (const std::exception& e) {
            ReportError(MessageOf(e));
        }
    }
}

void TMainDialog::AddGifFrame()
{
    FGifAnimation->AddFrame(Document->Game(), FGifRect, FGifScale,
                            std::clamp(FOptions.GifDelay, 1, TGifFilm::MaxDelay));
    ++FGifFrameCount;
}

void TMainDialog::ActionFilmExecute()
{
    SetFilming(!Filming());
}
