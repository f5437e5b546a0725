#pragma once
// The consult panel of the Exit page: the patient's pending consults, one of which a start
// note may resolve. Control names: pnlConsult with lblConsult ("Choose the pending consult to
// resolve:"), lbxConsult, btnConsult ("&OK") and btnCanCon ("&Cancel").
#include <QFrame>
#include <QStringList>

class QListWidget;
class QPushButton;

class TConsultPanel : public QFrame {
    Q_OBJECT
public:
    explicit TConsultPanel(QWidget* parent = nullptr);

    // The consult lines as the server gave them, whole (carets included).
    void ShowConsults(const QStringList& lines);
    void ClearConsults();
    int ConsultCount() const;
    // The consult "&OK" resolves: the only entry, else the highlighted one; empty with none.
    QString ChosenConsult() const;

    void Open();
    void Close();

signals:
    void OkClicked();
    void CancelClicked();

private:
    QListWidget* FList = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
