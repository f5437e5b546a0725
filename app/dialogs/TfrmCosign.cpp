#include "app/dialogs/TfrmCosign.h"

#include "foundation/controls/KDComboBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCosign::TfrmCosign(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCosign"));
    setWindowTitle(QStringLiteral("Select Co-signer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Co-signer:"), this));
    FCosigners = new TKDComboBox(this);
    FCosigners->setObjectName(QStringLiteral("lbCoSign"));
    FCosigners->SetStyle(TKDComboStyle::orcsSimple);
    FCosigners->SetPieces(QStringLiteral("2"));
    FCosigners->SetCaption(QStringLiteral("Co-signer"));
    layout->addWidget(FCosigners, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 300);
}
