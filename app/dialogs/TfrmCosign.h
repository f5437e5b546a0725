#pragma once
// The co-signer dialog: created next to the main window at program start and kept for the
// run; the note-signing commands fill and show it.
#include <QDialog>

class TKDComboBox;

class TfrmCosign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCosign(QWidget* parent = nullptr);

    TKDComboBox* lbCoSign() const { return FCosigners; }

private:
    TKDComboBox* FCosigners = nullptr;
};
