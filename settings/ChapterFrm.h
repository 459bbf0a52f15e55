#pragma once
// The base of an option page ("chapter") of the options dialog, and the steps by which the
// dialog drives its pages.

#include <QWidget>
#include <cstdint>
#include <functional>

class TOptionsDialog;
class TRegIniFile;

// The step a page is asked to perform:
// oaCreating  once, right after the page was created and placed in the dialog: wire the
//             controls and set the layout;
// oaLoading   right after oaCreating, and whenever the dialog's working data is replaced: fill
//             the controls from the working data;
// oaChecking  on OK, for every created page in list order: copy the controls into the working
//             data and raise an error with a message for an invalid value;
// oaStoring   on OK, once every page passed oaChecking: record what changed.
enum TOptionsAction : uint8_t { oaCreating, oaLoading, oaChecking, oaStoring };

class TChapterFrame : public QWidget
{
    Q_OBJECT

public:
    // The page belongs to Owner; the dialog places it in its page area, which becomes its Qt
    // parent, so the owner is kept beside it.
    explicit TChapterFrame(TOptionsDialog* Owner);

    TOptionsDialog* Owner() const { return FOwner; }

    // Base: for oaCreating, aligns the page to the top of the page area, where it keeps its own
    // height and takes the full width; nothing for the other steps. Pages override it and call
    // the base first, or replace the alignment with their own.
    virtual void DoAction(TOptionsAction Action);

    // The registry standing at the application key, for pages that keep values of their own;
    // nullptr while no application registry exists.
    TRegIniFile* Registry() const;

private:
    TOptionsDialog* FOwner;
};

// A page class: creates a page owned by the given dialog.
using TChapterFrameClass = std::function<TChapterFrame*(TOptionsDialog* Owner)>;

// The page class of T, a TChapterFrame with a constructor taking the owning dialog.
template <class T>
TChapterFrameClass ChapterFrameClassOf()
{
    return [](TOptionsDialog* Owner) -> TChapterFrame* { return new T(Owner); };
}
