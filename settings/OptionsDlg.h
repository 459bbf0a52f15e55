#pragma once
// A dialog with a list of chapters on the left and the page of the chosen chapter on the right.
// Page classes are registered once while the program starts; every options dialog created
// afterwards lists them in registration order, creates a page when its chapter is first shown,
// and on OK asks every created page to check its input and then to store it. The chapter shown
// last is remembered in the registry.

#include "settings/ChapterFrm.h"
#include "settings/CustomDlg.h"

#include <QList>
#include <QString>

class QFrame;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

class TOptionsDialog : public TCustomDialog
{
    Q_OBJECT

public:
    struct TChapterInfo
    {
        QString Caption;
        TChapterFrameClass ChapterFrameClass;
    };

    explicit TOptionsDialog(QWidget* Parent);
    ~TOptionsDialog() override;

    // Adds a page class to the chapters of every options dialog created from now on: at the
    // front when First is true, at the end otherwise.
    static void RegisterChapterFrameClass(TChapterFrameClass ChapterFrameClass,
                                          const QString& Caption, bool First);
    // The registered chapters in list order, shared by all options dialogs. The program only
    // adds to it, through RegisterChapterFrameClass; tests replace it for the time of a test.
    static QList<TChapterInfo>& ChapterList();
    // The first chapter whose caption with one blank in front equals Text, ignoring case;
    // nullptr when there is none.
    static const TChapterInfo* FindChapter(const QString& Text);

    // Adds a ready-made control as a chapter of this dialog alone: it is hidden, placed in the
    // page area at the top, and listed at the front when First is true, at the end otherwise.
    void RegisterChapter(const QString& Caption, QWidget* Control, bool First);

    // Runs DoAction(State) on every created page, in list order; chapters whose page does not
    // exist yet and controls that are not chapter pages are skipped.
    void DoAction(TOptionsAction State);

    // The chapter whose page is shown; -1 when none. Writing it hides the page shown so far,
    // creates the new page when needed, shows it and selects its list item. Raises an error for
    // a value outside -1 .. number of chapters - 1.
    int ChapterIndex() const { return FChapterIndex; }
    void SetChapterIndex(int Value);

    // Whether pages are created when first shown (true, after creation) or all at once. Setting
    // it to false creates every missing page, in list order; they stay hidden until chosen.
    bool FramesOnDemand() const { return FFramesOnDemand; }
    void SetFramesOnDemand(bool Value);

    // Places Control in the page area at the top, where it keeps its own height and takes the
    // full width.
    void AlignChapterTop(QWidget* Control);

    // The height of every list item, in pixels (13 after creation).
    void SetChapterItemHeight(int Height);

    QWidget* PanelControls;
    QListWidget* ListBoxChapters;
    QWidget* PanelChapter;
    QFrame* Bevel1;

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ListBoxChaptersClick();
    void ButtonOkClick();

    QListWidgetItem* AddChapterItem(const QString& Caption, int Row);
    QWidget* ItemControl(int Index) const;
    QWidget* ChapterControl(int Index);
    int ChapterCount() const;
    // The chapter to show when the dialog opens: the first one for a stored index that is not
    // in the list.
    int OpeningChapterIndex() const;

    int FChapterIndex = -1;
    int FFirstChapterVisible = 0;
    bool FFramesOnDemand = true;
    int FItemHeight = 13;
    QVBoxLayout* FChapterLayout;
};
