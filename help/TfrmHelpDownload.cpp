/*
 * Builds the modal box shown while a help file is being copied and turns byte counts into a bar
 * position and a line of text. The bar starts in a busy state; the first ShowProgress call fixes
 * its range and scale, and later calls move only the position and the label. No copying happens
 * here: Abort merely rejects the dialog, and the code that runs it must react to that result.
 */
#include "help/TfrmHelpDownload.h"

#include "help/HelpSizeText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <climits>

TfrmHelpDownload::TfrmHelpDownload(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHelpDownload"));
    setWindowTitle(QStringLiteral("Downloading Help File"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgWarning"));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    auto* message = new QLabel(QStringLiteral("Retrieving help file for ") + QApplication::applicationName() +
                                   QStringLiteral("\nPress \"ABORT\" to cancel this process"),
                               this);
    message->setObjectName(QStringLiteral("lblMessage"));
    FAbort = new QPushButton(QStringLiteral("Abort"), this);
    FAbort->setObjectName(QStringLiteral("btnAbort"));
    FAbort->setDefault(true);
    connect(FAbort, &QPushButton::clicked, this, &QDialog::reject);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("lblProgress"));
    FLabel->setAlignment(Qt::AlignCenter);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("pbProgress"));
    FBar->setAccessibleName(QStringLiteral("Help file download progress"));
    FBar->setTextVisible(false);
    // Equal minimum and maximum of 0 make Qt show a moving busy bar, which lasts until the first
    // report brings a size.
    FBar->setRange(0, 0);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);
    top->addWidget(FAbort, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addWidget(FLabel);
    bottom->addWidget(FBar);
    layout->addLayout(bottom);
    setFixedHeight(160);
    setMinimumWidth(qMax(message->sizeHint().width() + 160, 380));
}

void TfrmHelpDownload::ShowProgress(qint64 copied, qint64 total) {
    if (FScale == 0) {
        // The first report sets the range; a bar counts in int, so very large files are scaled.
        FScale = 1;
        // For 5,000,000,000 bytes the divisors 1 and 2 still leave more than INT_MAX, so FScale
        // ends at 4 and the maximum is 1,250,000,000.
        while (total / FScale > INT_MAX)
            FScale *= 2;
        // An empty file would give the range 0 to 0, the busy state again, hence at least 1.
        FBar->setRange(0, qMax(1, int(total / FScale)));
    }
    // QProgressBar ignores a value outside its range, so the count is capped at the total first.
    FBar->setValue(int(qMin(copied, total) / FScale));
    FLabel->setText(HelpProgressText(copied, total));
}

QString TfrmHelpDownload::ProgressText() const {
    return FLabel->text();
}
