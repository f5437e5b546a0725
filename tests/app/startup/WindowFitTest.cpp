// The main window on the screens clinics use: at 1920 and 1280 wide every control of every page
// is in view; at 1024 wide the window keeps that width, nothing scrolls sideways and every
// control can be scrolled down to.
#include "StartupHarness.h"

#include "app/pages/ElidedLabel.h"
#include "app/pages/HeaderPanel.h"
#include "foundation/remote/RemoteCall.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>

namespace {

// A control inside a list or text view's own viewport scrolls with that view; only the view
// itself must be in reach.
bool InsideInnerScrollView(const QWidget* widget, const QWidget* frame) {
    for (const QWidget* w = widget->parentWidget(); w && w != frame; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w))
            return true;
    return false;
}

// The named, visible controls of the header and the current page that do not lie wholly inside
// `frame`, with where they are.
QStringList ControlsOutside(TfrmTavrel& window, QWidget* frame) {
    QStringList outside;
    const QList<QWidget*> roots = {static_cast<QWidget*>(window.Header()), window.pcMain()->currentWidget()};
    for (QWidget* root : roots) {
        QList<QWidget*> controls = root->findChildren<QWidget*>();
        controls.prepend(root);
        for (QWidget* control : controls) {
            const QString name = control->objectName();
            if (name.isEmpty() || name.startsWith(u"qt_") || !control->isVisibleTo(&window) ||
                InsideInnerScrollView(control, frame))
                continue;
            const QRect rect(control->mapTo(frame, QPoint(0, 0)), control->size());
            if (!frame->rect().contains(rect))
                outside << QStringLiteral("%1 at %2,%3 %4x%5")
                               .arg(name)
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(rect.width())
                               .arg(rect.height());
        }
    }
    return outside;
}

// How many different colours a grid of sample points of the picture has.
int SampledColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Every page of the window as it is now, as <build>/screenshots/window_<patient>_<width>_<page>.png;
// the pictures are what the layout check above saw.
QList<QImage> SavePages(TfrmTavrel& window, const QString& patient) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    QList<QImage> images;
    QTabWidget* pages = window.pcMain();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        image.save(QStringLiteral("%1/window_%2_%3_%4.png")
                       .arg(folder, patient)
                       .arg(window.width())
                       .arg(pages->widget(i)->objectName()));
        images << image;
    }
    return images;
}

} // namespace

TEST_F(TStartupFixture, WindowFitsTheScreenForEveryDemoPatient) {
    struct Screen {
        int Width, Height;
        bool Scrolls; // the pages may need scrolling down to be reached
    } screens[] = {{1920, 1080, false}, {1280, 1024, false}, {1024, 768, true}};
    for (const char* patient : {"100", "101", "102", "104"}) {
        TScriptedMessageBoxes boxes;
        boxes.Always(QStringLiteral("Reminder"), mbOK);
        // Patient 101 is not enrolled yet: the window opens on the new-patient entry.
        boxes.Always(QStringLiteral("New Anticoagulation Patient"), mbYes);
        boxes.Always(QStringLiteral("No Flowsheet Entries"), mbOK);
        ASSERT_TRUE(StartPatient(QString::fromLatin1(patient))) << patient;
        ShowAndActivate();
        auto* scroller = Find<QScrollArea>("sbxMain");
        ASSERT_NE(scroller, nullptr);
        for (const Screen& screen : screens) {
            Window->resize(screen.Width, screen.Height);
            QTabWidget* pages = Window->pcMain();
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                QCoreApplication::processEvents();
                const std::string where = std::string(patient) + " at " + std::to_string(screen.Width) +
                                          ", page " + pages->widget(i)->objectName().toStdString();
                EXPECT_EQ(Window->width(), screen.Width) << where << ": forced wider";
                EXPECT_LE(Window->minimumSizeHint().width(), screen.Width) << where;
                // What can be scrolled to is inside the scrolled contents; at 1280 those need no
                // scrolling at all.
                EXPECT_EQ(ControlsOutside(*Window, scroller->widget()).join(u"; ").toStdString(), "")
                    << where;
                // Nothing is ever scrolled sideways: every page fits the width, down to 1024.
                EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible())
                    << where << ": contents need " << scroller->widget()->minimumSizeHint().width() << " px, "
                    << scroller->viewport()->width() << " px shown";
                EXPECT_LE(scroller->widget()->width(), scroller->viewport()->width()) << where;
                if (!screen.Scrolls) {
                    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible()) << where;
                    EXPECT_EQ(ControlsOutside(*Window, Window.get()).join(u"; ").toStdString(), "") << where;
                }
            }
        }
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}

TEST_F(TStartupFixture, ScreenshotsAtEveryWidthShowTheWholeWindow) {
    for (const char* patient : {"100", "101", "102"}) {
        TScriptedMessageBoxes boxes;
        boxes.Always(QStringLiteral("Reminder"), mbOK);
        boxes.Always(QStringLiteral("New Anticoagulation Patient"), mbYes);
        boxes.Always(QStringLiteral("No Flowsheet Entries"), mbOK);
        ASSERT_TRUE(StartPatient(QString::fromLatin1(patient))) << patient;
        ShowAndActivate();
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 1024), QSize(1024, 768)}) {
            Window->resize(size);
            QCoreApplication::processEvents();
            const QList<QImage> images = SavePages(*Window, QString::fromLatin1(patient));
            ASSERT_EQ(images.size(), Window->pcMain()->count()) << patient;
            for (const QImage& image : images) {
                // The picture is the window at the screen's size, drawn (not one flat colour).
                EXPECT_EQ(image.size() / image.devicePixelRatio(), size) << patient;
                EXPECT_GT(SampledColours(image), 8) << patient;
            }
            // A header text cut short can still be read whole, by hovering and by a screen reader.
            for (const char* name : {"lblAutoPrim", "lblAutoSec", "lblAgree", "lblMsgMachine", "lblPeople"}) {
                auto* label = Find<TElidedLabel>(name);
                ASSERT_NE(label, nullptr);
                if (label->text().isEmpty())
                    continue;
                EXPECT_EQ(label->toolTip(), label->text()) << patient << " " << name;
                EXPECT_EQ(label->accessibleName(), label->text()) << patient << " " << name;
            }
        }
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}
