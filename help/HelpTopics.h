#pragma once
// The pages of the user guide and which part of the program each one explains. F1 opens the page
// of the control that has the focus: the nearest enclosing page, panel or dialog that has a page
// of its own, else the guide's contents.
#include <QList>
#include <QString>

class QWidget;

struct THelpTopic {
    QString File;  // the page inside the help set ("flowsheet.html")
    QString Title; // its heading, as the contents list shows it
};

// Every page of the guide, in the order of its contents.
const QList<THelpTopic>& HelpTopics();

inline const QString kHelpContentsTopic = QStringLiteral("index.html");

// The page for a control (nullptr: the contents).
QString HelpTopicFor(const QWidget* widget);
// The page for an object name alone (a main-window page, a panel or a dialog), or empty.
QString HelpTopicForName(const QString& objectName);
