/*
 * Carries out a help request in a fixed order: make the program's folder current, let the
 * help-file manager settle which file to use, then open the help window on it. A file that cannot
 * be opened ends in a message box.
 */
#include "help/ShowHelp.h"

#include "help/HelpTopics.h"
#include "help/TfrmHelp.h"
#include "help/U_HelpMGR.h"

#include "base/MessageBox.h"
#include "foundation/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

QString InstalledHelpFile() {
    return TavrelDataFolder(u"help") + QStringLiteral("/Tavrel_help_file.qch");
}

void ShowHelpTopic(QWidget*, const QString& topic) {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    LocalizeHelpFile(ApplicationHelpFile().isEmpty() ? InstalledHelpFile() : ApplicationHelpFile());
    // Read again because the call above can change the file in use.
    const QString helpFile = ApplicationHelpFile();
    // Abort in the failure box leaves no help file: the request ends there.
    if (helpFile.isEmpty())
        return;
    if (!HelpWindow().Open(helpFile, topic.isEmpty() ? kHelpContentsTopic : topic))
        ShowMessageBox(QStringLiteral("The help file \"") + QDir::toNativeSeparators(helpFile) +
                           QStringLiteral("\" cannot be opened."),
                       QStringLiteral("Help"), kMbError);
}
