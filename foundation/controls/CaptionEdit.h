#pragma once

// An edit box with a Caption: the name a screen reader announces for it. Like the coded
// list's, the caption is also held by a hidden zero-size label placed in front of the
// edit box (its buddy), so label-based look-ups find it too.

#include <QLineEdit>
#include <QPointer>

class QLabel;

class TCaptionEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCaptionEdit(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

private:
    QString FCaption;
    QPointer<QLabel> FCaptionLabel;
};

// Shared by the coded controls: the hidden zero-size label in front of control that
// names it; created on first use, re-texted afterwards. Returns the label.
QLabel* PlaceCaptionLabel(QWidget* control, QPointer<QLabel>& label, const QString& caption);
