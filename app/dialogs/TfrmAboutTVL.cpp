/*
 * Builds the whole about window in its constructor from the program file at the given path: named
 * version values, link date and checksum become labels, followed by two read-only text fields and
 * an OK button. LinkDateText and CrcText keep no state and only word two of those values. Nothing
 * is read again after construction.
 */
#include "app/dialogs/TfrmAboutTVL.h"

#include "base/DateTexts.h"
#include "foundation/FileCrc32.h"
#include "foundation/FileVersion.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

QString LinkDateText(qint64 seconds) {
    // Days since 30 December 1899 make the calendar date, as the program file stamps it.
    const qint64 dayNumber = seconds / 86400 + 25569;
    return DisplayDateText(QDate(1899, 12, 30).addDays(dayNumber));
}

QString CrcText(quint32 crc) {
    // Padded with zeros to 8 digits: 0x1A2B reads "CRC: 00001A2B".
    return QStringLiteral("CRC: ") + QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

TfrmAboutTVL::TfrmAboutTVL(const QString& path, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAboutTVL"));
    setWindowTitle(QStringLiteral("About Tavrel"));
    // Captures the path by reference, so it may be used only while the constructor runs.
    auto value = [&](const char* name) { return FileVersionValue(path, QString::fromLatin1(name)); };

    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);

    auto addText = [&](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFocusPolicy(Qt::StrongFocus); // every static text is reached with Tab
        label->setAccessibleName(text);
        layout->addWidget(label);
        return label;
    };
    addText("lblProductName", value("ProductName"));
    addText("lblFileVersion", value("FileVersion"));
    addText("lblCompanyName", QStringLiteral("Developed by the ") + value("CompanyName"));
    FComments = addText("lblComments", value("Comments"));
    addText("lblOriginalFilename", value("OriginalFilename"));
    // A LinkDate that is missing or not a number converts to 0 and shows as 1 January 1970.
    addText("lblFileDescription", QStringLiteral("Compiled ") + LinkDateText(value("LinkDate").toLongLong()));
    addText("lblInternalName", value("InternalName"));
    FCrc = addText("lblCrc", CrcText(FileCrc32(path)));

    auto* legal = new QPlainTextEdit(value("LegalCopyright"), this);
    legal->setObjectName(QStringLiteral("memLegal"));
    legal->setReadOnly(true);
    legal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    legal->setMaximumHeight(72);
    layout->addWidget(legal);
    auto* notice = new QPlainTextEdit(
        QStringLiteral("Every text of this window can be reached with the Tab key."), this);
    notice->setObjectName(QStringLiteral("memAccessibility"));
    notice->setReadOnly(true);
    notice->setMaximumHeight(48);
    layout->addWidget(notice);
    // The caret of both fields at the start with nothing selected.
    for (QPlainTextEdit* memo : {legal, notice}) {
        // textCursor returns a copy, so moving it has no effect on the field until it is set back.
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::Start);
        memo->setTextCursor(cursor);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Subtracting the middle of the window's own rectangle from the middle of the free screen area
    // gives the top left corner that centres it. Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
