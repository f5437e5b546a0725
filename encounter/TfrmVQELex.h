#pragma once
// The lexicon look-up ("Lookup Diagnosis" / "Lookup Procedure"): the search text goes to the
// server's lexicon, the matching terms come back as a tree (groups expanded on demand), and
// the chosen term is the dialog's answer, a piece string holding its code and text.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TTreeGridFrame;

class TfrmVQELex : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVQELex(QWidget* parent = nullptr);

    // Set before the dialog is shown.
    void SetLexApp(int app);
    void SetDate(double serverDate) { FDate = serverDate; }
    void SetICD10Active(bool active);
    void SetMessage(const QString& message);
    void SetExtend(bool extend) { FExtend = extend; }
    void SetSearchText(const QString& text);

    // The answer: empty when cancelled.
    QString Code() const { return FCode; }
    QString StatusText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SearchTextEdited();
    void SearchClicked();
    void ExtendClicked();
    void Search();
    void ShowNoMatch();
    void ShowMatches(const QStringList& lines, const QString& searchText);
    void TermExpanded(QTreeWidgetItem* item);
    void TermSelected();
    void TermDoubleClicked(QTreeWidgetItem* item);
    void Accept();
    void Cancel();
    void SetStatus(const QString& text);
    void WidenToTerms();
    void CentreOnMainWindow();

    QLabel* FMessage = nullptr;
    QLabel* FSearchLabel = nullptr;
    QLineEdit* FSearchText = nullptr;
    QPushButton* FSearchButton = nullptr;
    QLabel* FSelectLabel = nullptr;
    TTreeGridFrame* FGrid = nullptr;
    QPushButton* FExtendButton = nullptr;
    QPushButton* FOKButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QLabel* FStatus = nullptr;

    int FLexApp = 12;
    QString FICDVersion;
    bool FI10Active = false;
    bool FExtend = false;
    double FDate = -1;
    QString FCode;
    bool FSuppressCodes = false;
    bool FExpanding = false;
};

// Runs the look-up modally over `owner` and returns its answer (empty when cancelled). For
// diagnoses (application 12) the extended search is always on.
QString LookupLexiconCode(int app, bool extended, double date, const QString& message, bool icd10Active,
                          QWidget* owner = nullptr);
