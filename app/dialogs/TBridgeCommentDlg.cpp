/*
 * Builds a small text editor whose OK and Cancel end the dialog as accepted or rejected, leaving
 * it to the caller to keep or restore the text. The text stays in the editor between openings
 * until SetLines replaces it. Lines go in and out split at line feeds, while the saved form gets
 * CR LF breaks.
 */
#include "app/dialogs/TBridgeCommentDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBridgeCommentDlg::TBridgeCommentDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BridgeCommentDlg"));
    setWindowTitle(QStringLiteral("Bridging Comments"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter Comments:"), this));
    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("memComments"));
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FText->setAccessibleName(QStringLiteral("Enter Comments"));
    layout->addWidget(FText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 240);
}

QStringList TBridgeCommentDlg::Lines() const {
    // An empty editor must give an empty list, since splitting an empty string would yield one
    // empty line. A trailing break does count: "a\n" gives "a" and "".
    const QString text = FText->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TBridgeCommentDlg::SetLines(const QStringList& lines) {
    FText->setPlainText(lines.join(u'\n'));
}

QString TBridgeCommentDlg::Text() const {
    return FText->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}
