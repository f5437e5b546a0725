// The lexicon look-up driven offscreen against the in-process server and its demo lexicon,
// signed on as the demo provider.
#include "encounter/TTreeGridFrame.h"
#include "encounter/TfrmVQELex.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/Lexicon.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Drives the lexicon look-up as a user would, over a connection to a server inside the test
// process, and checks what it shows, what it answers and which remote calls it makes. SetUp signs
// on and then empties the shared call log, so log positions count from the dialog's own first
// call. Open shows the dialog without a modal loop, which lets a test search and look step by
// step; one test goes through LookupLexiconCode instead. The remote call layer is shared between
// tests and is therefore reset before and after each. Expected message boxes and modal drivers
// must be registered before the action that brings them up.
class LexiconDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ResetRemoteCallLayer();
        // The codes are not among the connection arguments below, so the shared broker must hold
        // them before the connect.
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // connection.
        ASSERT_TRUE(ConnectFromCommandLine(
            QStringLiteral("KDTV ANTICOAGULATION CONTEXT"),
            {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer.Port())}));
        CallLog().Clear();
    }
    // Runs before the fixture's members are destroyed, so the call layer is reset while FServer
    // still exists.
    void TearDown() override { ResetRemoteCallLayer(); }

    // A dialog as LookupLexiconCode sets it up, shown without a modal loop.
    std::unique_ptr<TfrmVQELex> Open(int app, bool icd10) {
        auto dialog = std::make_unique<TfrmVQELex>();
        dialog->SetLexApp(app);
        dialog->SetICD10Active(icd10);
        // True for application 12 and false for 13, the two values the tests pass.
        dialog->SetExtend(app == 12);
        dialog->SetDate(3261216.0);
        dialog->show();
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    template <typename T> static T* Find(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void SearchFor(QWidget* dialog, const QString& text) {
        QLineEdit* search = Find<QLineEdit>(dialog, "txtSearch");
        // With the old text selected, the typed keys replace it instead of adding to it. Real key
        // events also count as user typing, which a plain setText does not.
        search->selectAll();
        QTest::keyClicks(search, text);
        Find<QPushButton>(dialog, "cmdSearch")->click();
    }
    static QStringList Calls() {
        QStringList names;
        for (int i = 0; i < CallLog().Count(); ++i)
            names << CallLog().Entry(i)->first();
        return names;
    }
    static QStringList TopTexts(QWidget* dialog) {
        QStringList texts;
        QTreeWidget* tree = Find<QTreeWidget>(dialog, "tv");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }

    // Declared before FServer, so it is constructed first and destroyed last: the settings scope
    // spans the server's whole life.
    TTempSettingsScope FSettings;
    TTestServer FServer;
};

TEST_F(LexiconDialogTest, ATermWithoutAConceptRunsTheExtendedSearchByItselfAndIsChosenByItsText) {
    TScriptedMessageBoxes boxes;
    auto dialog = Open(12, false);
    SearchFor(dialog.get(), QStringLiteral("Cardiomyopathy, unspecified"));
    // No SNOMED CT concept: the coded diagnoses are searched at once.
    EXPECT_EQ(Calls(), (QStringList{QStringLiteral("KDWLEX GETFREQ"), QStringLiteral("KDWVQE4 LEX"),
                                    QStringLiteral("KDWLEX GETFREQ"), QStringLiteral("KDWVQE4 LEX")}));
    // Entries 0 and 1 belong to the search the user started, 2 and 3 to the one that followed by
    // itself; entry 3 is therefore the second KDWVQE4 LEX call.
    EXPECT_EQ(CallLog().Entry(3)->at(7), QStringLiteral("literal\t1")); // extended
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("1 matches found by ICD-9-CM Diagnoses Search."));
    QPushButton* ok = Find<QPushButton>(dialog.get(), "cmdOK");
    EXPECT_TRUE(ok->isEnabled()); // the term equal to the search text is selected
    // The extended search has already run, so it is not offered again.
    EXPECT_FALSE(Find<QPushButton>(dialog.get(), "cmdExtendedSearch")->isVisible());
    ok->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Code(), QStringLiteral("I42.9^Cardiomyopathy, unspecified^500249^ICD-10-CM"));
}

TEST_F(LexiconDialogTest, AConceptAnswersWithItsTargetCodeAndOffersTheExtendedSearch) {
    TScriptedMessageBoxes boxes;
    auto dialog = Open(12, false);
    SearchFor(dialog.get(), QStringLiteral("atrial fibrillation"));
    // Only the ending is compared, which leaves the number of matches open. The full stop right
    // after "found" shows that the plain search answered, since an extended one would add "by ...
    // Search."
    EXPECT_TRUE(dialog->StatusText().endsWith(QStringLiteral(" matches found.")))
        << dialog->StatusText().toStdString();
    QPushButton* extend = Find<QPushButton>(dialog.get(), "cmdExtendedSearch");
    EXPECT_TRUE(extend->isVisible());
    EXPECT_TRUE(extend->isEnabled());
    QPushButton* ok = Find<QPushButton>(dialog.get(), "cmdOK");
    ASSERT_TRUE(ok->isEnabled());
    EXPECT_EQ(Find<QLabel>(dialog.get(), "txtTargetCode")->text(), QStringLiteral("I48.91"));
    ok->click();
    // The first piece is the target code shown in the label, not the concept's own code; 49436004
    // and its system follow in the third and fourth pieces.
    EXPECT_EQ(dialog->Code(),
              QStringLiteral("I48.91^Atrial fibrillation (SNOMED CT 49436004)^49436004^SNOMED CT"));

    // Typing again empties the tree and hides the extended search.
    auto second = Open(12, false);
    SearchFor(second.get(), QStringLiteral("atrial fibrillation"));
    QTest::keyClick(Find<QLineEdit>(second.get(), "txtSearch"), Qt::Key_S);
    EXPECT_EQ(Find<QTreeWidget>(second.get(), "tv")->topLevelItemCount(), 0);
    EXPECT_FALSE(Find<QPushButton>(second.get(), "cmdExtendedSearch")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(second.get(), "cmdOK")->isEnabled());
}

TEST_F(LexiconDialogTest, WithIcd10TheFirstSearchIsTheDiagnosisSearchAndGroupsAreFetchedAtEveryExpansion) {
    TScriptedMessageBoxes boxes;
    auto dialog = Open(12, true);
    SearchFor(dialog.get(), QStringLiteral("afib"));
    // With ICD-10 active, GETI10DX takes the place of the KDWVQE4 LEX calls, and a single search
    // is enough.
    EXPECT_EQ(Calls(), (QStringList{QStringLiteral("KDWLEX GETFREQ"), QStringLiteral("KDWLEX GETI10DX")}));
    EXPECT_TRUE(dialog->StatusText().endsWith(QStringLiteral(" by ICD-10-CM Diagnoses Search.")));
    EXPECT_FALSE(Find<QPushButton>(dialog.get(), "cmdExtendedSearch")->isVisible());

    QTreeWidget* tree = Find<QTreeWidget>(dialog.get(), "tv");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), QStringLiteral("Atrial fibrillation and flutter"));
    ASSERT_EQ(group->childCount(), 1);
    // The placeholder child makes the group expandable before its members have been fetched.
    EXPECT_EQ(group->child(0)->text(0), QStringLiteral("Searching..."));
    tree->setCurrentItem(group);
    EXPECT_FALSE(Find<QPushButton>(dialog.get(), "cmdOK")->isEnabled()); // a group is not a choice

    for (int expansion = 1; expansion <= 2; ++expansion) {
        tree->expandItem(group);
        EXPECT_EQ(group->childCount(), 9) << expansion; // shown once, however often fetched
        // The search itself made one GETI10DX call, so the count is 2 after the first expansion
        // and 3 after the second, while the children stay at 9 and do not grow to 18.
        EXPECT_EQ(Calls().count(QStringLiteral("KDWLEX GETI10DX")), 1 + expansion);
        tree->collapseItem(group);
    }
    // The loop leaves the group collapsed; it is opened once more before a child is picked.
    tree->expandItem(group);
    EXPECT_EQ(group->child(0)->text(0), QStringLiteral("Atypical atrial flutter")); // sorted
    tree->setCurrentItem(group->child(0));
    QPushButton* ok = Find<QPushButton>(dialog.get(), "cmdOK");
    EXPECT_TRUE(ok->isEnabled());
    // Being the default button, OK also answers to Enter.
    EXPECT_TRUE(ok->isDefault());
    ok->click();
    EXPECT_EQ(dialog->Code(), QStringLiteral("I48.4^Atypical atrial flutter^500008^ICD-10-CM"));
}

TEST_F(LexiconDialogTest, FiveThousandMatchesAreListedFiveThousandAndOneAreRefused) {
    // 5001 terms share the word ZZWIDE; the first 5000 also share ZZLIST.
    QTemporaryDir dir;
    const std::string path = QString(dir.path() + QStringLiteral("/wide.tsv")).toStdString();
    {
        // The enclosing block closes the stream, so all rows are on disk before LoadLexicon reads
        // the file.
        std::ofstream file(path);
        file << "id\tkind\tparent\ttext\tsystem\tcode\ttarget\tien\tsynonyms\n";
        // Row 0 is 9000000, T, no parent, "Zzwide term 0", ICD-10-CM, X0, X0, 0, ZZLIST. Row 5000
        // has the same shape but an empty synonym column, so "zzlist" finds 5000 rows and "zzwide"
        // 5001.
        for (int i = 0; i < 5001; ++i)
            file << 9000000 + i << "\tT\t\tZzwide term " << i << "\tICD-10-CM\tX" << i << "\tX" << i << "\t"
                 << i << "\t" << (i < 5000 ? "ZZLIST" : "") << "\n";
    }
    LoadLexicon(FServer.Db(), path);

    TScriptedMessageBoxes boxes;
    auto dialog = Open(12, true);
    SearchFor(dialog.get(), QStringLiteral("zzlist"));
    EXPECT_EQ(Find<QTreeWidget>(dialog.get(), "tv")->topLevelItemCount(), 5000);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("5000 matches found by ICD-10-CM Diagnoses Search."));

    boxes.Expect(QStringLiteral("Refine Search"), mbOK,
                 QStringLiteral("matched 5001 records, too many to display."));
    QLineEdit* search = Find<QLineEdit>(dialog.get(), "txtSearch");
    // Typing through SearchFor would empty the tree first, and the check that the old 5000 rows
    // survive a refused search would prove nothing.
    search->setText(QStringLiteral("zzwide")); // set by the program: the tree stays
    Find<QPushButton>(dialog.get(), "cmdSearch")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Find<QTreeWidget>(dialog.get(), "tv")->topLevelItemCount(), 5000); // as it was
    EXPECT_EQ(dialog->StatusText(), QString());
    // The one call is from "zzlist": the second search was refused before its matches were
    // fetched.
    EXPECT_EQ(Calls().count(QStringLiteral("KDWLEX GETI10DX")), 1);
}

TEST_F(LexiconDialogTest, AnEmptySearchAsksForATermAndCancelAnswersEmpty) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Information"), mbOK, QStringLiteral("Enter a term to search for"));
    // A value the look-up cannot return on cancel, so the empty answer below is known to come from
    // the call.
    QString answer = QStringLiteral("unset");
    // Registered first, because LookupLexiconCode does not return until the dialog is closed. The
    // callback runs inside that call, and its Cancel click ends it.
    auto driver = DriveNextModal<TfrmVQELex>(QStringLiteral("frmVQELex"), [](TfrmVQELex* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lookup Diagnosis"));
        Find<QPushButton>(dialog, "cmdSearch")->click();
        Find<QPushButton>(dialog, "cmdCancel")->click();
    });
    answer = LookupLexiconCode(12, false, 3261216.0, QString(), false);
    // Without this, a callback that never ran would leave its own checks silently unmade.
    EXPECT_TRUE(driver->Done());
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(Calls().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the cursor came back
}

TEST_F(LexiconDialogTest, ProceduresAreLookedUpByTheirOwnApplication) {
    TScriptedMessageBoxes boxes;
    auto dialog = Open(13, false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lookup Procedure"));
    EXPECT_EQ(Find<QLabel>(dialog.get(), "lblSearch")->text(), QStringLiteral("Search for Procedure:"));
    SearchFor(dialog.get(), QStringLiteral("warfarin"));
    EXPECT_EQ(CallLog().Entry(1)->at(5), QStringLiteral("literal\tCHP"));
    // Open leaves the extend flag off for application 13, and the status keeps the plain wording
    // even with no match.
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("0 matches found."));
    EXPECT_FALSE(Find<QTreeWidget>(dialog.get(), "tv")->isEnabled());
}

} // namespace

TEST_F(LexiconDialogTest, ASearchTheServerRefusesIsToldInItsOwnWordsAndTheDialogStays) {
    // GETFREQ is the call that starts a search, so the refusal comes before any matches are asked
    // for.
    FServer.Server().Procedures().Add("KDWLEX GETFREQ", [](TRpcContext&, const TRpcArgs&) -> std::string {
        throw ERpcRefused("The lexicon holds no terms for the application \"X\".");
    });
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Lookup Failed"), mbOK,
                 QStringLiteral("The lexicon holds no terms for the application \"X\"."));
    auto dialog = Open(12, false);
    SearchFor(dialog.get(), QStringLiteral("Cardiomyopathy"));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_FALSE(boxes.Shown().last().Text.contains(QStringLiteral("Function was")));
    // A refused search neither accepts nor closes the dialog, so the user can try another term.
    EXPECT_TRUE(dialog->isVisible());
}
