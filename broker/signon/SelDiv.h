#pragma once
// "Select Division": the user picks the division to work in after signing on.
#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;
class QListWidgetItem;

class TSelDivForm : public QDialog {
    Q_OBJECT
public:
    TSelDivForm(const QStringList& entries, int preselected, QWidget* parent = nullptr);

    // The entry chosen with OK or a double-click; nothing when cancelled.
    std::optional<QString> Choice() const { return FChoice; }

    static QString HelpText();

private:
    void Confirm();
    void ShowHelp();

    QListWidget* FList = nullptr;
    std::optional<QString> FChoice;
};

// Shows the window modally and returns the choice.
std::optional<QString> SelectDivision(const QStringList& entries, int preselected, QWidget* parent = nullptr);
