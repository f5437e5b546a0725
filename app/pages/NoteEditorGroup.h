#pragma once
// The note editor of the "Exit" page: one group for the start, interim and discharge notes.
// A start or interim note opens on its generated text; a discharge note first asks for its
// reason and makes the note's first text from it ("&View/Edit").
//
// Control names: gbxDC with btnDCGClose ("X"); the reasons panel pnlDCTop (lblDCSelect,
// ckbPMove + edtPMove, ckbPViol, ckbPtDC + edtPDC, lblDCon + dtpDC, lblDCfor + memDC,
// ckbOther); the editor panel pnlDCedt (lblNBox, memDCnote); the signing panel pnlDCsign
// (lblSigDC "Sign:", edtSigDC, btnDC "&View/Edit" / "&Cancel", btnDCsign "&Sign Note" /
// "&Submit Note").
#include <QDateTime>
#include <QGroupBox>
#include <QStringList>

#include <memory>

struct TNoteEditorControls;
class QWidget;

inline const QString kSignNoteCaption = QStringLiteral("&Sign Note");
inline const QString kSubmitNoteCaption = QStringLiteral("&Submit Note");
inline const QString kViewEditCaption = QStringLiteral("&View/Edit");
inline const QString kCancelNoteCaption = QStringLiteral("&Cancel");

class TNoteEditorGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TNoteEditorGroup(QWidget* parent = nullptr);
    ~TNoteEditorGroup() override;

    // A start or interim note: the group (with the caption given) holds the editor and the
    // signature field, reads "&Submit Note" and "&Cancel"; the caller puts the note in.
    void OpenNote(const QString& caption);
    // A discharge note: the reasons first, the note's text and signature hidden until
    // "&View/Edit"; the discharge date is `now`.
    void OpenDischarge(const QString& clinicName, const QDateTime& now);
    // The group is open for a discharge note (reasons or text).
    bool DischargeOpen() const;
    // The group is open with its editor shown (not hidden behind the discharge reasons).
    bool NoteShown() const;

    // The editor.
    void ClearNote();
    void AppendNoteLines(const QStringList& lines);
    // The editor's lines, one entry per line (nothing for an empty editor).
    QStringList NoteLines() const;
    QString NoteText() const;
    void SetNoteLabel(const QString& label);
    QString NoteLabel() const;
    // The caret goes to the start of the text when a screen reader reads it.
    void FocusNote();
    void SetScreenReaderActive(bool active);

    // The electronic signature code, shown as "*".
    QString SignatureCode() const;
    void ClearSignature();
    void FocusSignature();
    // "Sign:" and the signature field.
    void ShowSignature(bool shown);
    bool SignatureShown() const;
    // A new patient's signature field is marked as needed for the enrolment.
    void MarkSignatureRequired();

    // The discharge text once "&View/Edit" has put it into the editor.
    bool DischargeTextBuilt() const;
    QString DischargeText() const;
    // "&View/Edit": makes the discharge text of the checked reason and puts it into the editor.
    // False when a warning stopped it (nothing was put in).
    bool ViewEdit();
    // "&Cancel" (any note) and "X" (discharge): the group closes with the editor emptied and
    // the reasons unchecked; Closed follows.
    void Discard();
    void CloseDischarge();

signals:
    // "&Submit Note" was pressed, or Enter was pressed in the signature field.
    void SubmitRequested();
    // "&Cancel" or "X" closed the group: the page goes back to what it showed before.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildReasons();
    void BuildEditor();
    void BuildSigning();
    void WireReasons();
    void ReasonClicked(QObject* box, bool checked);
    void UncheckReasons();
    void SetLeftButton(const QString& caption);
    void SetRightButton(const QString& caption);
    void SignClicked();
    void LeftClicked();

    std::unique_ptr<TNoteEditorControls> FUi;
};
