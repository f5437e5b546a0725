#pragma once
// A screen reader skips disabled controls. While a screen reader runs, each disabled button,
// group box, check box, radio button, list box, edit box, date picker and combo box has a
// placeholder behind it that takes the focus in its place in the tab order and reads
// "<kind> <caption> Disabled". It goes when the control is enabled and comes back when the
// control is disabled again.
#include <QLabel>
#include <QPointer>
#include <QString>

// A static text that can take the focus and draws a focus rectangle while it has it.
class TStaticTextFocusRect : public QLabel {
    Q_OBJECT
public:
    explicit TStaticTextFocusRect(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The kind word of a control that gets a placeholder ("Button", "Edit", ...), empty for others.
QString PlaceholderKind(const QWidget* control);
// "%s %s Disabled" from the kind and the control's caption.
QString PlaceholderText(const QWidget* control);

// Watches the control (when it is of a kind that has placeholders) and keeps its placeholder in
// step with its enabled state. Idempotent.
void WatchForPlaceholder(QWidget* control);
// Watches every such control below `root`.
void InstallDisabledPlaceholders(QWidget* root);
// The placeholder of the control, or nullptr while it has none.
TStaticTextFocusRect* PlaceholderOf(const QWidget* control);
