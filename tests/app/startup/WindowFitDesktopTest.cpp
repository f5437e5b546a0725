// The main window on a 1024 x 768 desktop under a real window manager, whose frame and title bar
// take room the window must leave for them: shown as the program shows it the whole frame is on
// the screen, and shown so and maximised no page scrolls sideways (nor would beside a scroll bar
// for scrolling down) and the controls that end a row (the last buttons, the arrows of the lists)
// are in view. Offscreen the case skips itself.
#include "StartupHarness.h"

#include "app/pages/HeaderPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

namespace {

// The visible, named controls of the header and the current page that reach beyond the right
// edge of what the window shows.
QStringList CutOffAtTheRight(TfrmTavrel& window, const QScrollArea& scroller) {
    QStringList cut;
    const QList<QWidget*> roots = {static_cast<QWidget*>(window.Header()), window.pcMain()->currentWidget()};
    const int right = scroller.viewport()->mapTo(&window, QPoint(scroller.viewport()->width(), 0)).x();
    for (QWidget* root : roots)
        for (QWidget* control : root->findChildren<QWidget*>()) {
            const bool ending = qobject_cast<QPushButton*>(control) || qobject_cast<QComboBox*>(control);
            if (!ending || control->objectName().isEmpty() || !control->isVisibleTo(&window))
                continue;
            const int edge = control->mapTo(&window, QPoint(control->width(), 0)).x();
            if (edge > right)
                cut << QStringLiteral("%1 ends at %2, %3 shown")
                           .arg(control->objectName())
                           .arg(edge)
                           .arg(right);
        }
    return cut;
}

} // namespace

TEST_F(TStartupFixture, OnA1024By768DesktopTheWindowFitsWithItsFrame) {
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs a real X server with a window manager";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->size(), QSize(1024, 768)) << "run on a 1024 x 768 screen";
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The window manager has framed the window once its frame has a size of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->frameGeometry() != Window->geometry(); }));
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(Window->frameGeometry()))
        << "frame " << Window->frameGeometry().x() << "," << Window->frameGeometry().y() << " "
        << Window->frameGeometry().width() << "x" << Window->frameGeometry().height() << " on "
        << available.width() << "x" << available.height();

    auto* scroller = Find<QScrollArea>("sbxMain");
    ASSERT_NE(scroller, nullptr);

    for (const bool maximised : {false, true}) {
        if (maximised) {
            Window->showMaximized();
            const QSize before = Window->size();
            ASSERT_TRUE(QTest::qWaitFor(
                [this, before] { return Window->isMaximized() && Window->size() != before; }));
        }
        QTabWidget* pages = Window->pcMain();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const std::string where = std::string(maximised ? "maximised" : "as shown") + ", page " +
                                      pages->widget(i)->objectName().toStdString();
            EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible())
                << where << ": contents need " << scroller->widget()->minimumSizeHint().width() << " px, "
                << scroller->viewport()->width() << " px shown";
            // Nor would they beside a scroll bar for scrolling down (a panel taking more height).
            const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
            EXPECT_LE(scroller->widget()->minimumSizeHint().width() +
                          (scroller->verticalScrollBar()->isVisible() ? 0 : bar),
                      scroller->viewport()->width())
                << where;
            EXPECT_EQ(CutOffAtTheRight(*Window, *scroller).join(u"; ").toStdString(), "") << where;
        }
    }
}
