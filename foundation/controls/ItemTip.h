#pragma once

// The one item tip window the coded lists share: a borderless window laid exactly over a
// list row, showing the row's whole display text with the list's tab stops. The pointer and
// its clicks belong to the row underneath: where the window system still gives them to the
// tip, the tip hands them on to its owner's rows.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class TItemTip : public QWidget {
    Q_OBJECT
public:
    // The shared tip; created on first use, lives until the program ends.
    static TItemTip* Instance();
    // The shared tip when it exists, else null (never creates it).
    static TItemTip* Existing();

    // Covers rowRect (global coordinates) of owner with text; at least as wide as
    // minWidth, wider (text width + 4) when the text needs it, kept on the screen.
    void ShowFor(QWidget* owner, int row, const QRect& rowRect, int minWidth, const QString& text,
                 const QList<int>& tabStops, const QFont& font, const QColor& background,
                 const QColor& foreground);
    void HideFor(const QWidget* owner);
    QWidget* Owner() const { return FOwner; }
    int Row() const { return FRow; }
    QString Text() const { return FText; }

signals:
    // The pointer left the tip (its owner decides whether it also left the list).
    void PointerLeft();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TItemTip();

    QPointer<QWidget> FOwner;
    int FRow = -1;
    QString FText;
    QList<int> FTabStops;
    QColor FBackground;
    QColor FForeground;
};

// Draws text on one line at x + 2 with tabs expanded at the stops (pixels from the text start).
void DrawTabbedText(class QPainter& painter, const QRect& rect, const QString& text,
                    const QList<int>& tabStops);
// Width of text drawn that way.
int TabbedTextWidth(const QFont& font, const QString& text, const QList<int>& tabStops);
