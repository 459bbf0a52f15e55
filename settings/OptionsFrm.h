#pragma once
// The base of the program's option pages: each page shows part of the options dialog's working
// record in its controls, copies them back and checks them on OK, and reports which groups of
// settings differ from the record the dialog opened with.

#include "settings/ChapterFrm.h"
#include "settings/GameOptionsDlg.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class TOptionsFrame : public TChapterFrame
{
    Q_OBJECT

public:
    explicit TOptionsFrame(TOptionsDialog* Owner);

    // The owning dialog as the program's options dialog; an owner of another class raises
    // "Invalid class typecast".
    TGameOptionsDialog* Dialog() const;

    // Runs the page's step: DoCreating, DoLoading, DoChecking or DoStoring.
    void DoAction(TOptionsAction Action) override;

protected:
    // Places the page; the base puts it at the top of the page area with its own height.
    virtual void DoCreating();
    // Fills the controls from NewOptions().
    virtual void DoLoading() = 0;
    // Copies the controls into NewOptions() and raises an error for an invalid value; a failing
    // value stays in NewOptions().
    virtual void DoChecking() = 0;
    // Reports the groups of this page that differ, through ReportChange.
    virtual void DoStoring() = 0;

    // The dialog's working record.
    TGameOptions& NewOptions() const;
    // Adds Group to the dialog's changed groups when Differs.
    void ReportChange(TGameOptions::TOption Group, bool Differs) const;
    // Adds Group when any of Fields differs between the working record and the record the
    // dialog opened with.
    template <class... TFields>
    void ReportChange(TGameOptions::TOption Group, TFields TGameOptions::*... Fields) const
    {
        const TGameOptions& Old = Dialog()->Options;
        const TGameOptions& New = Dialog()->NewOptions;
        ReportChange(Group, ((New.*Fields != Old.*Fields) || ...));
    }

    // A group box with a grid for its controls, added below the page's other group boxes; the
    // boxes are stacked from the top of the page with margins around them.
    QGridLayout* AddGroupBox(const QString& Title, const QString& Name);
    // A label that gives its access key to Buddy.
    static QLabel* AddLabel(QGridLayout* Grid, int Row, int Column, const QString& Caption,
                            QWidget* Buddy);
    // An edit that accepts digits only, at (Row, Column + 1) with its label at (Row, Column)
    // and, when Unit is not empty, the unit at (Row, Column + 2).
    static QLineEdit* AddNumberEdit(QGridLayout* Grid, int Row, int Column, const QString& Caption,
                                    const QString& Name, const QString& Unit = QString());
    static QCheckBox* CreateCheckBox(const QString& Caption, const QString& Name,
                                     const QString& Hint = QString());

    // The edit's text as an integer; an empty or non-numeric text raises the conversion error
    // "'<text>' is not a valid integer value".
    static int EditInteger(const QLineEdit* Edit);
    // Raises an error with Message unless Valid.
    static void Require(bool Valid, const QString& Message);

private:
    QVBoxLayout* FGroupLayout = nullptr; // created with the first group box
};
