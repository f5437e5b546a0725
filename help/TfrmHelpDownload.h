#pragma once
// "Downloading Help File": the warning-style box with one button, Abort, that stays on top while
// the help file is copied, with a centred size label above a progress bar along its bottom.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmHelpDownload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelpDownload(QWidget* parent = nullptr);

    // The progress of the copy, from the worker's reports: the bar's maximum is the file's size
    // (scaled down for files beyond the bar's range), its position the bytes copied.
    void ShowProgress(qint64 copied, qint64 total);

    QString ProgressText() const;

private:
    QLabel* FLabel = nullptr;
    QProgressBar* FBar = nullptr;
    QPushButton* FAbort = nullptr;
    qint64 FScale = 0;
};
