#pragma once
// The help window: the guide's contents and its index beside the page being read. One window
// serves the run; each help request brings it forward at the page asked for.
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <memory>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

// Reads the pages (and their pictures and style sheet) out of the help set.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    THelpBrowser(QHelpEngine* engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* FEngine;
};

class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* parent = nullptr);
    ~TfrmHelp() override;

    // Opens the help set in `helpFile` (registering it anew when it is another file than before)
    // and shows `topic`; false, with the window left closed, when the file is no readable help set.
    bool Open(const QString& helpFile, const QString& topic);

    // The page shown, as a file name inside the help set ("flowsheet.html").
    QString CurrentTopic() const;
    // The title of the entry selected in the contents list.
    QString SelectedContentsTitle() const;
    QHelpEngine* Engine() const { return FEngine; }

    static QUrl TopicUrl(const QString& helpNamespace, const QString& topic);

private:
    bool Register(const QString& helpFile);
    void ShowUrl(const QUrl& url);
    void SyncContents(QUrl url);

    QTemporaryDir FCollectionDir;
    QHelpEngine* FEngine = nullptr;
    QTabWidget* FNavigation = nullptr;
    QLineEdit* FIndexFilter = nullptr;
    THelpBrowser* FBrowser = nullptr;
    QString FHelpFile;
    QString FNamespace;
};

// The window of this run (made on first use).
TfrmHelp& HelpWindow();
