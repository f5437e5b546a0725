#pragma once
// "Missed Appointment Letter" (gbxMA) of the Exit page: the missed draw's date, the new
// appointment, the instructions the letter adds, and "&Preview/Print".
//
// Control names: lblMADate ("Missed Appointment Date:") with dtpMA; lblNewApptCap
// ("New Appointment:") with lblNewAppt; lblMAInst ("Enter/Edit Instructions:") with memMA;
// ckbMAInclInst ("Include Instructions in Note?"); btnMAPreview ("&Preview/Print");
// btnMAClose ("X").
#include "app/pages/ExitLetterValues.h"

#include <QDate>
#include <QGroupBox>
#include <QStringList>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TMissedAppointmentLetterGroup : public QGroupBox {
    Q_OBJECT
public:
    // Beyond five lines the user is warned; the page has room for what these allow.
    static constexpr int kWarnLines = 5;
    static constexpr int kMaxTextChars = 600;
    static constexpr int kMaxTextLines = 12;

    explicit TMissedAppointmentLetterGroup(QWidget* parent = nullptr);

    // Whether the note editor is still empty ("Include Instructions in Note?" is offered only then).
    std::function<bool()> NoteEditorEmpty;

    // Shown with the missed date and the new appointment; the missed date takes the focus.
    void Open(const QDate& missed, const QString& newAppointment);
    // The letter was printed: the group closes.
    void ClosePrinted();

    QDate MissedDate() const;
    // The instructions as typed: its lines, and its whole text with CR LF line breaks.
    QStringList InstructionLines() const;
    QString InstructionText() const;
    // The missed date and the instructions, as the letter prints them.
    TMissedAppointmentLetterValues Values() const;
    bool IncludeInNote() const;

signals:
    void PrintRequested();
    // "X" or printing closed the group.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MemoLeft();

    QDateEdit* dtpMA = nullptr;
    QLabel* lblNewAppt = nullptr;
    QPlainTextEdit* memMA = nullptr;
    QCheckBox* ckbMAInclInst = nullptr;
    QPushButton* btnMAPreview = nullptr;
    QPushButton* btnMAClose = nullptr;
};
