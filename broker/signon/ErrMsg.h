#pragma once
// A small text window with an OK button; retitled it is the "About Telvar" box.
#include <QDialog>

class QPlainTextEdit;

class TfrmErrMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrMsg(QWidget* parent = nullptr);
    void SetText(const QString& text);

private:
    QPlainTextEdit* FText = nullptr;
};

// The about box of the broker: "Telvar Version is " + the broker version.
void ShowAboutTelvar(QWidget* parent);
