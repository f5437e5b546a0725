// The main window as the program shows it after sign-on, under a window manager on a real X
// server (run under xvfb-run and openbox): shown, raised and asked for the focus once, with no
// help from the test in making it the active window. The dosing grid is typed through the
// window's keyboard input, as the keys of a workstation arrive, and every warning is the real
// box, answered with Enter once the window manager has given it the focus: the key whose press
// opened a box is released in the box, not in the field.
#include "tests/app/acceptance/KeyboardStartupFixture.h"

#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "base/MessageBox.h"
#include "foundation/controls/KDComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using namespace Qt::StringLiterals;

// While it lives every box is the real dialog, answered with Enter as soon as it is the active
// window (its default button: OK for a warning).
class TRealMessageBoxes {
public:
    TRealMessageBoxes() {
        FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            FCaptions << request.Caption;
            AnswerWhenActive(0);
            return ShowStandardMessageBox(request);
        });
    }
    ~TRealMessageBoxes() { SetMessageBoxHandler(std::move(FPrevious)); }
    TRealMessageBoxes(const TRealMessageBoxes&) = delete;
    TRealMessageBoxes& operator=(const TRealMessageBoxes&) = delete;

    int Count() const { return int(FCaptions.size()); }
    int Count(const QString& caption) const { return int(FCaptions.count(caption)); }
    const QStringList& Captions() const { return FCaptions; }

private:
    void AnswerWhenActive(int tries) {
        QTimer::singleShot(20, [this, tries] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != QLatin1String(kMessageBoxObjectName)) {
                if (tries < 250)
                    AnswerWhenActive(tries + 1);
                return;
            }
            if (!box->isActiveWindow() && tries < 250) {
                AnswerWhenActive(tries + 1);
                return;
            }
            EXPECT_TRUE(box->isActiveWindow()) << "the box never got the focus";
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
    }

    QStringList FCaptions;
    TMessageBoxHandler FPrevious;
};

class DesktopVisitTest : public TKeyboardStartupFixture {
protected:
    void SetUp() override {
        TKeyboardStartupFixture::SetUp();
        Boxes = std::make_unique<TRealMessageBoxes>();
    }
    void TearDown() override {
        Boxes.reset();
        TKeyboardStartupFixture::TearDown();
    }

    // Signed on and shown as the program's start does: no forced activation.
    bool OpenAsTheProgram() {
        if (!StartPatient(u"100"_s))
            return false;
        NativeBefore = Window->winId();
        Window->show();
        Window->raise();
        Window->activateWindow();
        // The first activation has run once the window no longer stays above the others.
        return QTest::qWaitFor([this] { return !(Window->windowFlags() & Qt::WindowStaysOnTopHint); });
    }

    // Keys typed on the workstation's keyboard reach the window, which hands them to its focus
    // field (and keeps them while a box blocks it). After a box the clinician waits for the
    // window to have the focus again.
    void KeyIn(const QString& keys) {
        QWindow* window = Window->windowHandle();
        for (const QChar key : keys) {
            const char c = key.toLatin1();
            const int before = Boxes->Count();
            QTest::keyPress(window, c);
            if (Boxes->Count() == before)
                QTest::keyRelease(window, c);
            else
                ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get())) << "after the box of '" << c << "'";
        }
    }
    void KeyIn(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window->windowHandle(), key, modifiers);
    }
    // Clicked into, its text selected with Ctrl+A, then typed over.
    void TypeOver(const char* name, const QString& keys) {
        QLineEdit* field = Find<QLineEdit>(name);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); })) << name;
        KeyIn(Qt::Key_A, Qt::ControlModifier);
        KeyIn(keys);
        QTest::qWait(0); // the field's own caret and selection steps
    }
    std::string Text(const char* name) const { return Find<QLineEdit>(name)->text().toStdString(); }

    std::unique_ptr<TRealMessageBoxes> Boxes;
    WId NativeBefore = 0;
};

TEST_F(DesktopVisitTest, AfterSignOnTheMainWindowIsActiveWithTheFocusInItsFirstField) {
    ASSERT_TRUE(OpenAsTheProgram());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The same native window: making it again would cost it the activation.
    EXPECT_EQ(Window->winId(), NativeBefore);
    // The clinic list heads the window's tab order.
    auto* clinic = Find<TKDComboBox>("cbxSite");
    EXPECT_TRUE(QTest::qWaitFor([clinic] { return clinic->isAncestorOf(QApplication::focusWidget()); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_TRUE(clinic->EditBox()->hasFocus());
    EXPECT_EQ(Boxes->Count(), 0) << Boxes->Captions().join(u", "_s).toStdString();
}

TEST_F(DesktopVisitTest, DosesTypedOnTheKeyboardWarnOncePerValueAndAreSavedAsTheGridShowsThem) {
    ASSERT_TRUE(OpenAsTheProgram());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
    TKDComboBox* strength = Find<TKDComboBox>("cboPS");
    QTest::mouseClick(strength->EditBox(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([strength] { return strength->EditBox()->hasFocus(); }));
    KeyIn(Qt::Key_A, Qt::ControlModifier);
    KeyIn(u"5"_s);
    KeyIn(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Run().PillStrength == 5.0f; }));
    QTest::mouseClick(Find<QPushButton>("btnDD"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("edtCTSun")->hasFocus(); }));
    for (const char* day :
         {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"})
        TypeOver(day, u"1"_s);
    ASSERT_EQ(Boxes->Count(), 0) << Boxes->Captions().join(u", "_s).toStdString();

    // Three quarters of a tablet: one warning (at 0.7), the value typed stays, its fraction
    // digits selected, and the milligrams and totals follow every key.
    TypeOver("edtCTMon", u"0.75"_s);
    EXPECT_EQ(Boxes->Count(u"Unreliable Partial Tablet"_s), 1);
    EXPECT_EQ(Text("edtCTMon"), "0.75");
    EXPECT_EQ(Text("edtCMMon"), "3.75");
    EXPECT_EQ(Text("edtTotT"), "6.75");
    EXPECT_EQ(Text("edtTotM"), "33.75");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("edtCTMon")->selectedText() == u"75"_s; }));

    // Seven tablets on Tuesday warn of the 35 mg; then 31.5 typed into Tuesday's milligrams
    // (a new value in another field) warns once more, and only once.
    TypeOver("edtCTTue", u"7"_s);
    EXPECT_EQ(Boxes->Count(u"Excessive Dosage Entered"_s), 1);
    EXPECT_EQ(Text("edtCMTue"), "35");
    TypeOver("edtCMTue", u"31.5"_s);
    EXPECT_EQ(Boxes->Count(u"Excessive Dosage Entered"_s), 2);
    EXPECT_EQ(Text("edtCMTue"), "31.5");
    EXPECT_EQ(Text("edtCTTue"), "6.30");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("edtCMTue")->selectedText() == u"31.5"_s; }));
    EXPECT_EQ(Boxes->Count(u"Unreliable Partial Tablet"_s), 1);
    EXPECT_EQ(Text("edtTotM"), "60.25");
    EXPECT_EQ(Find<QLabel>("lblNETWD")->text().toStdString(), Text("edtTotM"));

    QTest::mouseClick(Find<QPushButton>("btnDD"), Qt::LeftButton);
    ASSERT_FALSE(Find<QLineEdit>("edtCTSun")->isEnabled());
    QStringList shown;
    for (const char* day :
         {"edtCMSun", "edtCMMon", "edtCMTue", "edtCMWed", "edtCMThu", "edtCMFri", "edtCMSat"})
        shown << QString::fromStdString(Text(day));
    const std::string weekly = Text("edtTotM");

    // Saved as shown: the milligrams at the server are the grid's.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    QTest::mouseClick(Find<QPushButton>("btnTempSave"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Terminations == 1; }))
        << Boxes->Captions().join(u", "_s).toStdString();
    TStatement st = Server->Db().Prepare(
        "SELECT schedule, weekly_dose FROM flowsheet_entries WHERE patient_id = 100 AND status = 'TEMPSAVE'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), shown.join(u'|').toStdString());
    EXPECT_EQ(st.Text(1), weekly);
}

} // namespace
