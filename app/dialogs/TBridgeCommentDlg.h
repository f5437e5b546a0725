#pragma once
// "Bridging Comments": the comments on low-molecular-weight-heparin bridging.
#include <QDialog>

class QPlainTextEdit;

class TBridgeCommentDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBridgeCommentDlg(QWidget* parent = nullptr);

    QPlainTextEdit* memComments() const { return FText; }
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // The text with CR LF line breaks, as the record-top save joins it.
    QString Text() const;

private:
    QPlainTextEdit* FText = nullptr;
};
