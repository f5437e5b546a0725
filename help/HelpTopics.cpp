/*
 * Finds the help page for a widget. HelpTopicFor climbs from the widget through its parents and
 * asks HelpTopicForName about each object name; the first name with a page wins, and the contents
 * page is the fallback. Object names are therefore the keys: renaming a listed control silently
 * gives it the help of whatever encloses it.
 */
#include "help/HelpTopics.h"

#include <QHash>
#include <QWidget>

const QList<THelpTopic>& HelpTopics() {
    // Built at the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<THelpTopic> topics = {
        {QStringLiteral("index.html"), QStringLiteral("Tavrel user guide")},
        {QStringLiteral("signing-on.html"), QStringLiteral("Starting Tavrel and signing on")},
        {QStringLiteral("header.html"), QStringLiteral("The patient header and the Demographics tab")},
        {QStringLiteral("preferences.html"), QStringLiteral("Patient preferences")},
        {QStringLiteral("flowsheet.html"), QStringLiteral("The flowsheet")},
        {QStringLiteral("visit.html"), QStringLiteral("Recording a visit")},
        {QStringLiteral("letters.html"), QStringLiteral("Patient letters")},
        {QStringLiteral("notes.html"), QStringLiteral("Progress notes")},
        {QStringLiteral("completing.html"), QStringLiteral("Completing the visit")},
        {QStringLiteral("reports.html"), QStringLiteral("Clinic reports and the Utilities tab")},
        {QStringLiteral("settings.html"), QStringLiteral("Settings")},
        {QStringLiteral("troubleshooting.html"), QStringLiteral("Troubleshooting connection errors")},
        {QStringLiteral("accessibility.html"), QStringLiteral("Working with a screen reader")},
    };
    return topics;
}

QString HelpTopicForName(const QString& objectName) {
    static const QHash<QString, QString> byName = {
        // the main window's tabs
        {QStringLiteral("tsDem"), QStringLiteral("header.html")},
        {QStringLiteral("tsUp"), QStringLiteral("preferences.html")},
        {QStringLiteral("tsFlow"), QStringLiteral("flowsheet.html")},
        {QStringLiteral("tsInfo"), QStringLiteral("visit.html")},
        {QStringLiteral("tsExit"), QStringLiteral("completing.html")},
        {QStringLiteral("tsSTAT"), QStringLiteral("reports.html")},
        // the patient header above the tabs
        {QStringLiteral("pnlHeader"), QStringLiteral("header.html")},
        // parts of the Exit tab with a page of their own
        {QStringLiteral("pnlLettNote"), QStringLiteral("letters.html")},
        {QStringLiteral("gbxDC"), QStringLiteral("notes.html")},
        // dialogs
        {QStringLiteral("frmSignon"), QStringLiteral("signing-on.html")},
        {QStringLiteral("frmSignonConfig"), QStringLiteral("settings.html")},
        {QStringLiteral("frmCosign"), QStringLiteral("notes.html")},
        {QStringLiteral("frmTimeout"), QStringLiteral("settings.html")},
    };
    // An unlisted or empty name gives an empty string, which sends HelpTopicFor on to the parent.
    // Matching is case-sensitive.
    return byName.value(objectName);
}

QString HelpTopicFor(const QWidget* widget) {
    // Innermost first, so a control in gbxDC gets notes.html before tsExit can give
    // completing.html. parentWidget() also crosses from a dialog to its owner, so an unlisted
    // dialog can take its owner's page. A null widget skips the loop.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString topic = HelpTopicForName(w->objectName());
        if (!topic.isEmpty())
            return topic;
    }
    return kHelpContentsTopic;
}
