#pragma once
// The splash window shown while the main window loads.
#include <QWidget>

class QLabel;

class TfrmSplashTVL : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplashTVL(QWidget* parent = nullptr);

    QLabel* lblTitle() const { return FTitle; }
    QLabel* lblVersion() const { return FVersion; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* FTitle = nullptr;
    QLabel* FVersion = nullptr;
};

// Creates the splash window, shows it and paints it at once.
void ShowSplash();
// Closes and releases the splash window; does nothing when none is open.
void CloseSplash();
// The open splash window, or nullptr.
TfrmSplashTVL* SplashWindow();
