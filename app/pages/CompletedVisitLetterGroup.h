#pragma once
// "Completed Visit Letter" (gbxCA) of the Exit page: the patient's letter after a visit. The
// user chooses "&Meds Changed" (then hold, take or a changed schedule) or "&No Med Change",
// "&OK" writes the letter's first sentence into the text, which the user may edit, and
// "&Preview/Print" asks the window to print it.
//
// Control names: rbMC, rbNoMC; pnlMC with ckbHold + edtHDays + lblHDays ("days"), ckbTake +
// edtTTabs + lblTTabs ("tablets today"), ckbWS; lblCL ("Edit/Add Text") with memCL;
// ckbCAInclInst ("Include in Note?"); btnCVL ("&OK" / "&Preview/Print"); btnCA ("X").
#include "app/logic/letters/LetterSentences.h"

#include "app/pages/ExitLetterValues.h"

#include <QGroupBox>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TCompletedVisitLetterGroup : public QGroupBox {
    Q_OBJECT
public:
    // The most the letter text holds: what the page has room for with the dosing table.
    static constexpr int kMaxTextChars = 1000;
    static constexpr int kMaxTextLines = 12;

    explicit TCompletedVisitLetterGroup(QWidget* parent = nullptr);

    // The pill strength combo's text, for the sentence of "&Take".
    std::function<QString()> PillStrengthText;
    // Whether the note editor is still empty ("Include in Note?" is offered only then).
    std::function<bool()> NoteEditorEmpty;

    // Shown with "&Meds Changed" focused.
    void Open();
    // The letter was printed: the group closes, its choices stay.
    void ClosePrinted();

    QString LetterSentence() const { return FSentences.Sentence; }
    QString LetterClosing() const { return FSentences.Closing; }
    // The letter text as approved, line breaks as CR LF.
    QString LetterText() const;
    // What the letter prints: the approved text, its closing and the pill strength.
    TCompletedVisitLetterValues Values() const;
    bool IncludeInNote() const;
    // "&Preview/Print" is offered (the text is written).
    bool OffersPrint() const;

signals:
    // "&Preview/Print".
    void PrintRequested();
    // "X" or printing closed the group.
    void Closed();

private:
    void MedsChangedClicked();
    void NoMedChangeClicked();
    void ChoiceClicked(QCheckBox* choice, bool checked);
    void OkClicked();
    void CloseClicked();
    void ShowText(bool shown);
    void SetButton(bool enabled, bool print);
    void OfferIncludeInNote();
    bool NoteEmpty() const;

    QRadioButton* rbMC = nullptr;
    QRadioButton* rbNoMC = nullptr;
    QFrame* pnlMC = nullptr;
    QCheckBox* ckbHold = nullptr;
    QLineEdit* edtHDays = nullptr;
    QCheckBox* ckbTake = nullptr;
    QLineEdit* edtTTabs = nullptr;
    QCheckBox* ckbWS = nullptr;
    QLabel* lblCL = nullptr;
    QPlainTextEdit* memCL = nullptr;
    QCheckBox* ckbCAInclInst = nullptr;
    QPushButton* btnCVL = nullptr;
    QPushButton* btnCA = nullptr;
    letters::TLetterSentences FSentences;
};
