/*
 * Steps a whole number shown in an attached edit box. The buttons and the filtered cursor keys
 * both go to Step, which starts from the typed text and lets SetPosition clamp the sum and write
 * it back; until then typing does not change FPosition.
 */
#include "foundation/calllog/TUpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto addButton = [&](const char* name, Qt::ArrowType arrow, int delta) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
    };
    addButton("btnUp", Qt::UpArrow, 1);
    addButton("btnDown", Qt::DownArrow, -1);
}

void TUpDown::Attach(QLineEdit* edit) {
    // The former edit box must stop sending its keys here.
    if (FEdit)
        FEdit->removeEventFilter(this);
    FEdit = edit;
    if (FEdit) {
        FEdit->installEventFilter(this);
        FEdit->setText(QString::number(FPosition));
    }
}

void TUpDown::SetRange(int minimum, int maximum) {
    FMinimum = minimum;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds.
    FMaximum = std::max(minimum, maximum);
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int position) {
    FPosition = std::clamp(position, FMinimum, FMaximum);
    if (FEdit)
        FEdit->setText(QString::number(FPosition));
}

void TUpDown::Step(int delta) {
    bool ok = false;
    const int typed = FEdit ? FEdit->text().trimmed().toInt(&ok) : 0;
    // With bounds 1 to 10, a typed 25 stepped by −1 gives 24, which is clamped to 10.
    SetPosition((ok ? typed : FPosition) + delta);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed here, so the edit box does not handle the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
