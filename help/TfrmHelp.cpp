/*
 * Shows the pages of a Qt help set in one window, with a contents tree and a filterable index
 * beside the page. Open registers the set with the help engine and turns the topic into a qthelp
 * URL for the browser, which fetches its data from that same engine through loadResource. When the
 * browser's source changes, sourceChanged leads to SyncContents, which moves the selection in the
 * tree. Register has to succeed before a topic URL is built, because it sets the namespace that
 * URL needs.
 */
#include "help/TfrmHelp.h"

#include "help/HelpTopics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

THelpBrowser::THelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), FEngine(engine) {}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    // QTextBrowser cannot resolve the qthelp scheme itself, so such names go to the engine, which
    // returns an empty byte array for a file it does not hold.
    if (name.scheme() == u"qthelp")
        return FEngine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

TfrmHelp::TfrmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Tavrel Help"));
    resize(900, 640);
    // Escape closes it, as it closes the program's dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works whichever control of this window has the focus, the index filter included.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The engine's collection is private to this window: the help set is registered from
    // wherever the help file lies now, and nothing is written next to the installed files.
    FEngine = new QHelpEngine(FCollectionDir.filePath(QStringLiteral("tavrel-help.qhc")), this);
    // Register adds and removes documentation in the collection, which a read-only engine refuses.
    // The mode is set before setupData opens the collection.
    FEngine->setReadOnly(false);
    FEngine->setupData();

    FBrowser = new THelpBrowser(FEngine, this);
    FBrowser->setObjectName(QStringLiteral("brwTopic"));
    FBrowser->setAccessibleName(QStringLiteral("Help page"));
    FBrowser->setOpenExternalLinks(true);

    QHelpContentWidget* contents = FEngine->contentWidget();
    contents->setObjectName(QStringLiteral("tvContents"));
    contents->setAccessibleName(QStringLiteral("Contents"));
    contents->setHeaderHidden(true);
    connect(contents, &QHelpContentWidget::linkActivated, this, &TfrmHelp::ShowUrl);
    // The engine builds the contents in the background, so the first page is usually shown before
    // its entry exists. This second call selects the entry once the tree is ready.
    connect(FEngine->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this] { SyncContents(FBrowser->source()); });

    auto* indexPage = new QWidget;
    FIndexFilter = new QLineEdit(indexPage);
    FIndexFilter->setObjectName(QStringLiteral("edtIndexFilter"));
    FIndexFilter->setAccessibleName(QStringLiteral("Look for index entry"));
    FIndexFilter->setPlaceholderText(QStringLiteral("Type a word to look for"));
    QHelpIndexWidget* index = FEngine->indexWidget();
    index->setObjectName(QStringLiteral("lvIndex"));
    index->setAccessibleName(QStringLiteral("Index"));
    // The lambda passes the text alone and leaves the wildcard argument of filterIndices at its
    // default. The best match becomes the current item, which is the one Return activates below.
    connect(FIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(FIndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document, const QString&) { ShowUrl(document.url); });
    // A keyword that leads to several pages opens the first of them without asking.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& documents, const QString&) {
                if (!documents.isEmpty())
                    ShowUrl(documents.first().url);
            });
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(FIndexFilter);
    indexLayout->addWidget(index, 1);

    // Made without a parent: the splitter takes it over below, as the tab widget takes over the
    // contents and index pages.
    FNavigation = new QTabWidget;
    FNavigation->setObjectName(QStringLiteral("pcNavigation"));
    FNavigation->addTab(contents, QStringLiteral("&Contents"));
    FNavigation->addTab(indexPage, QStringLiteral("I&ndex"));

    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    forward->setObjectName(QStringLiteral("btnForward"));
    auto* home = new QPushButton(QStringLiteral("&Home"), this);
    home->setObjectName(QStringLiteral("btnHome"));
    // There is no history yet. From here on the browser's backwardAvailable and forwardAvailable
    // signals switch the two buttons.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, FBrowser, &QTextBrowser::forward);
    // FNamespace is read at the click, not now, when it is still empty; Home therefore follows the
    // set registered last.
    connect(home, &QPushButton::clicked, this, [this] { ShowUrl(TopicUrl(FNamespace, kHelpContentsTopic)); });
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // The browser tells the new page before its source() reads it.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, &TfrmHelp::SyncContents);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch(1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(FNavigation);
    splitter->addWidget(FBrowser);
    // Extra width goes to the page (index 1) when the window grows. The starting sizes, 260 and
    // 640, add up to the initial window width of 900.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
}

TfrmHelp::~TfrmHelp() = default;

QUrl TfrmHelp::TopicUrl(const QString& helpNamespace, const QString& topic) {
    return QUrl(QStringLiteral("qthelp://") + helpNamespace + QStringLiteral("/doc/") + topic);
}

bool TfrmHelp::Register(const QString& helpFile) {
    const QString file = QFileInfo(helpFile).absoluteFilePath();
    // Asking again for the same absolute path keeps the contents and index already built.
    if (file == FHelpFile && !FNamespace.isEmpty())
        return true;
    // The namespace is read from the file itself; an empty one means it is no readable help set,
    // and the engine is left untouched.
    const QString helpNamespace = QHelpEngineCore::namespaceName(file);
    if (helpNamespace.isEmpty())
        return false;
    // The same help set from another place (the installed file or the user's copy) replaces the
    // one registered before.
    if (FEngine->registeredDocumentations().contains(helpNamespace))
        FEngine->unregisterDocumentation(helpNamespace);
    if (!FEngine->registerDocumentation(file))
        return false;
    FHelpFile = file;
    FNamespace = helpNamespace;
    // Both models are filled in the background. The end of the contents build triggers
    // SyncContents through the connection made in the constructor.
    FEngine->contentModel()->createContents(QString());
    FEngine->indexModel()->createIndex(QString());
    return true;
}

bool TfrmHelp::Open(const QString& helpFile, const QString& topic) {
    if (!Register(helpFile))
        return false;
    QUrl url = TopicUrl(FNamespace, topic.isEmpty() ? kHelpContentsTopic : topic);
    // A topic the set does not hold would show a blank page, so the request falls back to the
    // guide's contents page.
    if (FEngine->fileData(url).isEmpty())
        url = TopicUrl(FNamespace, kHelpContentsTopic);
    ShowUrl(url);
    show();
    // show() leaves a minimized window minimized; it has to be restored before it can be brought
    // to the front.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    return true;
}

void TfrmHelp::ShowUrl(const QUrl& url) {
    if (url.scheme() != u"qthelp") {
        FBrowser->setSource(url);
        return;
    }
    // The type is given outright so that a help page is read as HTML and not judged by its file
    // extension.
    FBrowser->setSource(url, QTextDocument::HtmlResource);
}

QString TfrmHelp::CurrentTopic() const {
    const QString path = FBrowser->source().path();
    const QString prefix = QStringLiteral("/doc/");
    // "/doc/flowsheet.html" gives "flowsheet.html". A path without the prefix comes back whole,
    // and before the first page the result is empty.
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QString TfrmHelp::SelectedContentsTitle() const {
    const QModelIndex current = FEngine->contentWidget()->currentIndex();
    return current.isValid() ? current.data(Qt::DisplayRole).toString() : QString();
}

void TfrmHelp::SyncContents(QUrl url) {
    QHelpContentWidget* contents = FEngine->contentWidget();
    // The tree is incomplete while it is being built; contentsCreated calls this again with the
    // page then shown.
    if (FEngine->contentModel()->isCreatingContents())
        return;
    // The page's own entry, without its #fragment.
    url.setFragment(QString());
    const QModelIndex index = contents->indexOf(url);
    // A page without an entry of its own leaves the earlier selection standing.
    if (!index.isValid())
        return;
    // Setting the current index does not emit linkActivated, so this does not load the page a
    // second time.
    contents->setCurrentIndex(index);
    contents->scrollTo(index);
}

TfrmHelp& HelpWindow() {
    static QPointer<TfrmHelp> window;
    if (!window) {
        window = new TfrmHelp;
        // Closing only hides the window, so its history and the registered help set survive until
        // the next request.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The window lives until the application ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(), &QObject::deleteLater);
    }
    return *window;
}
