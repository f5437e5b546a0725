#pragma once
// "Sign-on Properties": where the sign-on window opens, its size, and the colours and font of
// its introduction text; with the question window "Configuration Selection Question".
#include <QDialog>
#include <QFont>

class QButtonGroup;
class QRadioButton;
class QTextEdit;

// A yes/no question in large bold type with the buttons "OK" (accepted) and "NO" (rejected).
class TfrmSignonDialog : public QDialog {
    Q_OBJECT
public:
    TfrmSignonDialog(const QString& question, QWidget* parent = nullptr);
};

class TfrmSignonConfig : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultsResult = 3;
    explicit TfrmSignonConfig(QWidget* parent = nullptr);

    QButtonGroup* PositionGroup() const { return FPosition; }
    QButtonGroup* SizeGroup() const { return FSize; }
    QRadioButton* BackCurrent() const { return FBackCurrent; }
    QRadioButton* BackSelectNew() const { return FBackSelectNew; }

private:
    QButtonGroup* FPosition = nullptr;
    QButtonGroup* FSize = nullptr;
    QRadioButton* FBackCurrent = nullptr;
    QRadioButton* FBackSelectNew = nullptr;
};

// The controller: keeps the values being edited and applies them to the window the dialog
// was opened from.
class TSignonConfiguration : public QObject {
    Q_OBJECT
public:
    TSignonConfiguration(QWidget* window, QTextEdit* intro);
    // Shows the dialog and acts on its result; returns that result.
    int ShowModal();

private:
    void SelectNewBackground(TfrmSignonConfig& dialog);
    void ChangeFont(TfrmSignonConfig& dialog);
    void ApplyDialog(const TfrmSignonConfig& dialog);
    void ResetToDefaults();
    void UpdateWindow();

    QWidget* FWindow;
    QTextEdit* FIntro;
    quint32 FBackColor = 0;
    QFont FFont;
    QString FFontText;
    QString FStyleLetters;
    quint32 FTextColor = 0;
};
