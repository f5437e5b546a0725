// The help set built from data/help: every page of the guide is in it under its title, in the
// contents and reachable from the index; every link between pages leads to a page of the set;
// the help window opens at the page asked for and marks it in the contents.
#include "help/HelpTopics.h"
#include "help/TfrmHelp.h"

#include "gui/GuiHarness.h"

#include <QApplication>
#include <QDir>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpLink>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

const QString kHelpFile = QString::fromUtf8(TAVREL_HELP_FILE);

// Gives each test its own help engine over a collection in a temporary folder. Engine is declared
// after Collection and therefore destroyed first, so the collection file is closed before its
// folder is removed.
class THelpSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(QFileInfo::exists(kHelpFile)) << kHelpFile.toStdString();
        Engine = std::make_unique<QHelpEngine>(Collection.filePath(QStringLiteral("test.qhc")));
        // Registering writes to the collection file, so read-only mode has to be off before
        // setupData opens it.
        Engine->setReadOnly(false);
        ASSERT_TRUE(Engine->setupData());
        ASSERT_TRUE(Engine->registerDocumentation(kHelpFile));
        // The namespace is read from the help file itself; Page() needs it to build the address of
        // a topic.
        Namespace = QHelpEngineCore::namespaceName(kHelpFile);
    }

    QString Page(const QString& file) const {
        // The engine returns no data for a file the set does not hold, so an empty string is how
        // the tests recognise a missing page.
        return QString::fromUtf8(Engine->fileData(TfrmHelp::TopicUrl(Namespace, file)));
    }

    QTemporaryDir Collection;
    std::unique_ptr<QHelpEngine> Engine;
    QString Namespace;
};

TEST_F(THelpSetTest, HoldsEveryPageUnderItsTitleInTheContents) {
    EXPECT_EQ(Namespace, QStringLiteral("org.zelvo.tavrel"));
    for (const THelpTopic& topic : HelpTopics()) {
        SCOPED_TRACE(topic.File.toStdString());
        const QString page = Page(topic.File);
        ASSERT_FALSE(page.isEmpty());
        // The raw HTML is searched, so the title must stand in both tags exactly as in
        // HelpTopics(), with no attributes on the tags and no markup inside them.
        EXPECT_TRUE(page.contains(QStringLiteral("<title>") + topic.Title + QStringLiteral("</title>")));
        EXPECT_TRUE(page.contains(QStringLiteral("<h1>") + topic.Title + QStringLiteral("</h1>")));
    }

    QHelpContentModel* contents = Engine->contentModel();
    // The contents are built in the background, and an empty filter name is passed. The wait below
    // asks for rows as well as for the end of building, so an empty model is not taken for a
    // finished one.
    contents->createContents(QString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !contents->isCreatingContents() && contents->rowCount() > 0; }, 20000));
    QStringList titles;
    // The first topic is the root of the tree and the others are its direct children. Deeper
    // levels are not read, so a page nested further down would be missing from titles.
    const QModelIndex root = contents->index(0, 0);
    titles << root.data().toString();
    for (int row = 0; row < contents->rowCount(root); ++row)
        titles << contents->index(row, 0, root).data().toString();
    QStringList expected;
    for (const THelpTopic& topic : HelpTopics())
        expected << topic.Title;
    // Order counts too: the contents must follow HelpTopics() from first to last.
    EXPECT_EQ(titles, expected);

    // Every page can be found from the index too.
    QSet<QString> indexed;
    for (const QString& keyword :
         {QStringLiteral("access code"), QStringLiteral("INR chart"), QStringLiteral("special instructions"),
          QStringLiteral("flowsheet"), QStringLiteral("dosing schedule"), QStringLiteral("letter"),
          QStringLiteral("progress note"), QStringLiteral("complete visit"), QStringLiteral("reports"),
          QStringLiteral("time-out"), QStringLiteral("connection error"), QStringLiteral("screen reader")}) {
        // A keyword must lead to exactly one page. File names are gathered in a set, so two
        // keywords for the same page count once.
        const QList<QHelpLink> links = Engine->documentsForKeyword(keyword);
        EXPECT_EQ(links.size(), 1) << keyword.toStdString();
        for (const QHelpLink& link : links)
            indexed << link.url.fileName();
    }
    // Twelve keywords on twelve different pages mean thirteen topics. A new topic needs a keyword
    // in the list above, or this comparison fails.
    EXPECT_EQ(indexed.size() + 1, HelpTopics().size()); // all but the contents page
}

TEST_F(THelpSetTest, EveryLinkBetweenPagesLeadsToAPageOfTheSet) {
    // Excluding the colon skips addresses with a scheme, and excluding a leading # skips jumps
    // within the page. From "notes.html#top" the first group takes "notes.html".
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""));
    int links = 0;
    for (const THelpTopic& topic : HelpTopics()) {
        const QString page = Page(topic.File);
        for (auto match = href.globalMatch(page); match.hasNext();) {
            const QString target = match.next().captured(1);
            ++links;
            EXPECT_FALSE(Page(target).isEmpty())
                << topic.File.toStdString() << " -> " << target.toStdString();
        }
    }
    // Guards the loop itself: if the pattern matched nothing, no link would be checked and the
    // test would pass without proving anything.
    EXPECT_GT(links, HelpTopics().size());
    // Every page the program opens for a tab, a panel or a dialog is in the set.
    for (const char* name : {"tsDem", "tsUp", "tsFlow", "tsInfo", "tsExit", "tsSTAT", "gbxDC", "pnlLettNote",
                             "frmSignon", "frmSignonConfig", "frmCosign", "frmTimeout", "pnlHeader"})
        EXPECT_FALSE(Page(HelpTopicForName(QString::fromLatin1(name))).isEmpty()) << name;
}

TEST_F(THelpSetTest, TheGuideSpeaksToTheClinicNotAboutItsOwnMaking) {
    // The pages are the program's documentation for its users: no notes to developers, no
    // control names.
    const QRegularExpression foreign(QStringLiteral("\\b(TODO|FIXME|objectName)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const THelpTopic& topic : HelpTopics())
        EXPECT_FALSE(foreign.match(Page(topic.File)).hasMatch()) << topic.File.toStdString();
}

TEST(HelpWindowTest, OpensAtTheTopicAndMarksItInTheContents) {
    EnsureGuiApplication();
    TfrmHelp window;
    ASSERT_TRUE(window.Open(kHelpFile, QStringLiteral("flowsheet.html")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentTopic(), QStringLiteral("flowsheet.html"));
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("brwTopic"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("The flowsheet")));
    // The contents fill in the background, so the mark can come later than the page. Once this
    // wait has succeeded, the selection after the link is checked without waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.SelectedContentsTitle() == u"The flowsheet"; }, 20000));

    // Following a link moves the contents along; an unknown page opens the contents page.
    // (a link of the page resolves against the page, as a click on it does)
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("notes.html"))));
    EXPECT_EQ(window.CurrentTopic(), QStringLiteral("notes.html"));
    EXPECT_EQ(window.SelectedContentsTitle(), QStringLiteral("Progress notes"));
    // An unknown page is not a failure: Open still returns true and shows index.html, the page
    // HelpTopicFor gives for a null pointer too.
    ASSERT_TRUE(window.Open(kHelpFile, QStringLiteral("no-such-page.html")));
    EXPECT_EQ(window.CurrentTopic(), QStringLiteral("index.html"));
    EXPECT_EQ(HelpTopicFor(nullptr), QStringLiteral("index.html"));
}

TEST(HelpWindowTest, EscapeClosesIt) {
    EnsureGuiApplication();
    TfrmHelp window;
    ASSERT_TRUE(window.Open(kHelpFile, QStringLiteral("flowsheet.html")));
    // Without an active window QApplication::focusWidget() is null, and the key would go to the
    // window instead of the widget being tested.
    ASSERT_TRUE(ActivateAndWait(&window));
    for (const char* name : {"brwTopic", "edtIndexFilter"}) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        // Escape closed the window in the previous round, so it is opened and activated again; in
        // the first round it is still open.
        if (!window.isVisible()) {
            ASSERT_TRUE(window.Open(kHelpFile, QStringLiteral("flowsheet.html")) && ActivateAndWait(&window));
        }
        widget->setFocus();
        // The key goes to whatever holds the focus after setFocus, so a child that swallowed
        // Escape would be noticed.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); })) << name;
    }
}

TEST(HelpWindowTest, RefusesAFileThatIsNoHelpSet) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    // The name has the extension of a help set, so only the content can give it away.
    const QString bogus = dir.filePath(QStringLiteral("Tavrel_help_file.qch"));
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a help set");
    // Closing writes the buffered text to disk before the window reads the file.
    file.close();
    TfrmHelp window;
    EXPECT_FALSE(window.Open(bogus, QStringLiteral("index.html")));
    EXPECT_FALSE(window.Open(dir.filePath(QStringLiteral("missing.qch")), QStringLiteral("index.html")));
    // Neither the bogus nor the missing file may leave an empty window on the screen.
    EXPECT_FALSE(window.isVisible());
}

} // namespace
