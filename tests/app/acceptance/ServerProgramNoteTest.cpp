// The progress note on a real X server (run under xvfb-run) against the server program itself,
// `tavrel-server --demo` started as a child process on a fresh database, typed with the keyboard:
// a visit with a new dose, an interim note signed with the signature code and filed at
// completion; the server's copy, read back as support staff read it ("KDTVX NOTE" over the wire),
// is the editor's text line for line with its dose table, signed by its author. The pharmacist's
// note names a co-signer in the co-signer dialog and the server keeps that co-signer. The code is
// never found in the call log, the settings, the server's output or its database files.
#include "ServerProgramFixture.h"
#include "VisitKeyboardSteps.h"

#include "gui/GuiHarness.h"
#include "server/ReplyText.h"
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/dialogs/TfrmCosign.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "base/Clock.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SelDiv.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace Qt::StringLiterals;
using namespace acceptance;

std::string FileText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Where the code stands in the file other than in the demo's introduction text, which tells a
// new user the demo's codes ("(signature code PAULA123)").
std::size_t CodeOutsideIntroduction(const QString& path, const QString& code) {
    const std::string text = FileText(path);
    return Occurrences(text, code.toStdString()) -
           Occurrences(text, "(signature code " + code.toStdString() + ")");
}

// The header pieces of a "KDTVX NOTE" answer, numbered from 1.
enum TNotePiece { kTitle = 3, kStatus = 4, kAuthorId = 5, kCosignerId = 7, kCosigner = 8, kSignedBy = 14 };

class ServerProgramNoteTest : public TVisitKeyboardSteps<TServerProgramFixture> {
protected:
    // The new weekly schedule at 5 mg, typed on the "New Flow Sheet Entry" page.
    void TypeNewSchedule() {
        ShowNewEntryPage();
        ASSERT_NO_FATAL_FAILURE(TypePillStrength(u"5"_s));
        ASSERT_NO_FATAL_FAILURE(TypeHoldSchedule());
    }

    // The visit's comment on the "New Flow Sheet Entry" page.
    void TypeComment(const QString& comment) {
        ShowNewEntryPage();
        if (Enter(Find<QPlainTextEdit>("memNCom")))
            QTest::keyClicks(Focused(), comment);
    }

    // Exit page: the next draw, an office visit, the interim note opened and a line of the
    // clinician's own typed at its end; the editor's lines as shown.
    QStringList WriteInterimNote(const QString& ownLine) {
        ShowPage(Window->pcMain(), Window->ExitPage());
        Press("btnPlus28");
        Press("rbSoffice");
        Press("btnInterimNote");
        auto* editor = Window->ExitPage()->NoteEditor();
        EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->NoteShown(); }));
        auto* memo = Find<QPlainTextEdit>("memDCnote");
        if (Enter(memo)) {
            QTest::keyClick(Focused(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(Focused(), Qt::Key_Return);
            QTest::keyClicks(Focused(), ownLine);
        }
        return editor->NoteLines();
    }

    // "&Sign Note" pressed, the code typed into the signature field, Enter submits.
    void SignWith(const QString& code) {
        if (Find<QPushButton>("btnDCsign")->text() != u"&Submit Note"_s)
            Press("btnDCsign");
        auto* signature = Find<QLineEdit>("edtSigDC");
        ASSERT_TRUE(signature->isVisible());
        ASSERT_TRUE(Enter(signature));
        QTest::keyClicks(Focused(), code);
        QTest::keyClick(Focused(), Qt::Key_Return);
    }

    // The note as the server keeps it, read as support staff read it.
    std::vector<std::string> NoteAsKept(const QString& note) {
        TWireClient support;
        support.Connect(Server->Port());
        support.SignOnProvider();
        const TWireReply reply = support.Call("KDTVX NOTE", {note.toStdString()});
        EXPECT_TRUE(reply.Received && !reply.IsError) << reply.Text;
        support.Goodbye();
        return reply.Lines();
    }

    // Where the signature code must never be: the call log, the program's settings, what the
    // server printed and the server's database files.
    void ExpectCodeNowhere(const QString& code) {
        for (int i = 0; i < CallLogCount(); ++i) {
            QStringList entry;
            LoadCallLogEntry(entry, i);
            EXPECT_FALSE(entry.join(u'\n').contains(code, Qt::CaseInsensitive)) << "call log entry " << i;
        }
        QDirIterator settings(Settings->Path(), QDir::Files, QDirIterator::Subdirectories);
        while (settings.hasNext()) {
            const QString file = settings.next();
            EXPECT_EQ(CodeOutsideIntroduction(file, code), 0u) << file.toStdString();
        }
        EXPECT_EQ(Server->Log().find(code.toStdString()), std::string::npos) << Server->Log();
        // The server's folder: the database with its journal files and the program's output.
        const QString data = QFileInfo(QString::fromStdString(Server->DatabasePath())).absolutePath();
        int files = 0;
        QDirIterator server(data, QDir::Files, QDirIterator::Subdirectories);
        while (server.hasNext()) {
            const QString file = server.next();
            ++files;
            EXPECT_EQ(CodeOutsideIntroduction(file, code), 0u) << file.toStdString();
        }
        EXPECT_GT(files, 0) << data.toStdString();
    }

    static std::vector<std::string> StdLines(const QStringList& lines) {
        std::vector<std::string> out;
        for (const QString& line : lines)
            out.push_back(line.toStdString());
        return out;
    }
};

TEST_F(ServerProgramNoteTest, InterimNoteSignedWithTheCodeIsKeptLineForLineWithItsDoseTable) {
    TScriptedMessageBoxes boxes;
    boxes.Always(u"Saturday Draw Date"_s, mbNo).Always(u"Sunday Draw Date"_s, mbNo);
    ASSERT_TRUE(Start(kDemoProvider));
    TypeNewSchedule();
    TypeComment(u"INR above goal; new schedule."_s);
    const QStringList lines = WriteInterimNote(u"Seen in the office; no bleeding, no missed doses."_s);
    // The dose table as the editor shows it.
    const QString shown = Find<QPlainTextEdit>("memDCnote")->toPlainText();
    const QString header = u"      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"_s;
    const qsizetype table = lines.indexOf(header);
    ASSERT_GE(table, 1) << shown.toStdString();
    ASSERT_LT(table + 2, lines.size());
    EXPECT_TRUE(shown.contains(header + u'\n' + lines[table + 1] + u'\n' + lines[table + 2]));
    EXPECT_EQ(lines[table - 1], u"Current Dosing is (using a 5 mg tablet):"_s);
    EXPECT_TRUE(lines[table + 1].startsWith(u"tab"_s)) << lines[table + 1].toStdString();
    EXPECT_TRUE(lines[table + 2].startsWith(u"mgs"_s)) << lines[table + 2].toStdString();
    EXPECT_TRUE(lines[table + 2].contains(u"7.5"_s) && lines[table + 2].contains(u"40"_s))
        << lines[table + 2].toStdString();

    SignWith(kDemoProvider.Signature);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->Run().NoteId.isEmpty(); }));
    const QString note = Window->Run().NoteId;
    // Created at submission, signed when the visit is filed.
    EXPECT_EQ(PieceOf(NoteAsKept(note).at(0), kStatus), "unsigned");
    Complete(boxes);

    const std::vector<std::string> kept = NoteAsKept(note);
    ASSERT_FALSE(kept.empty());
    SCOPED_TRACE(kept.front());
    EXPECT_EQ(PieceOf(kept.front(), kTitle), Window->Site().ClinicNoteTitle.toStdString());
    EXPECT_EQ(PieceOf(kept.front(), kStatus), "signed");
    EXPECT_EQ(PieceOf(kept.front(), kAuthorId), "10");
    EXPECT_EQ(PieceOf(kept.front(), kSignedBy), "10");
    EXPECT_EQ(PieceOf(kept.front(), kCosignerId), "");
    EXPECT_EQ(std::vector<std::string>(kept.begin() + 1, kept.end()), StdLines(lines));
    ExpectCodeNowhere(kDemoProvider.Signature);
}

TEST_F(ServerProgramNoteTest, PharmacistsNoteNamesTheCosignerTypedInTheDialog) {
    TScriptedMessageBoxes boxes;
    boxes.Always(u"Saturday Draw Date"_s, mbNo).Always(u"Sunday Draw Date"_s, mbNo);
    ASSERT_TRUE(Start(kDemoPharmacist));
    TypeComment(u"INR in goal; schedule unchanged."_s);
    const QStringList lines = WriteInterimNote(u"Reviewed with the patient by telephone."_s);

    // The co-signer searched for as the name is typed; Enter takes the first entry found, a
    // second Enter presses "&OK".
    bool chosen = false;
    auto cosigner = DriveNextModal<TfrmCosign>(
        u"frmCosign"_s,
        [&chosen](TfrmCosign* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(u"edtCoSign"_s);
            auto* ok = dialog->findChild<QPushButton*>(u"butCoSign"_s);
            if (!ActivateAndWait(dialog) || !FocusInto(name)) {
                dialog->reject();
                return;
            }
            QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Focused(), u"provider"_s);
            QTest::keyClick(Focused(), Qt::Key_Return);
            if (!QTest::qWaitFor([ok] { return ok->isEnabled(); })) {
                dialog->reject();
                return;
            }
            chosen = name->text() == u"PROVIDER,PAULA"_s;
            QTest::keyClick(Focused(), Qt::Key_Return);
        },
        20000);
    SignWith(kDemoPharmacist.Signature);
    EXPECT_TRUE(cosigner->Done());
    EXPECT_TRUE(chosen);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->Run().NoteId.isEmpty(); }));
    const QString note = Window->Run().NoteId;
    EXPECT_EQ(Window->Run().CosignerId, u"10"_s);
    Complete(boxes);

    const std::vector<std::string> kept = NoteAsKept(note);
    ASSERT_FALSE(kept.empty());
    SCOPED_TRACE(kept.front());
    EXPECT_EQ(PieceOf(kept.front(), kStatus), "signed");
    EXPECT_EQ(PieceOf(kept.front(), kAuthorId), "11");
    EXPECT_EQ(PieceOf(kept.front(), kSignedBy), "11");
    EXPECT_EQ(PieceOf(kept.front(), kCosignerId), "10");
    EXPECT_EQ(PieceOf(kept.front(), kCosigner), "PROVIDER,PAULA");
    EXPECT_EQ(std::vector<std::string>(kept.begin() + 1, kept.end()), StdLines(lines));
    ExpectCodeNowhere(kDemoPharmacist.Signature);
}

} // namespace
