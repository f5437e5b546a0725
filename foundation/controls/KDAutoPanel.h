#pragma once

// A panel that keeps its children in proportion when it is resized. When its form has
// loaded (first shown, or RecordSizeRatios called) it records, for each child control
// and for the children of group boxes inside it, left and width as parts of the panel's
// client width and top and height as parts of its client height. On every later resize
// each child is placed at the nearest integer to ratio x new client size (halves to the
// even integer); labels keep their own width and height.

#include <QFrame>
#include <QList>
#include <QPointer>

struct TSizeRatio {
    QPointer<QWidget> Control;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// Nearest integer to value, halves going to the even integer (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

class TKDAutoPanel : public QFrame {
    Q_OBJECT
public:
    explicit TKDAutoPanel(QWidget* parent = nullptr);

    // Records the ratios of the current children against the current client size.
    void RecordSizeRatios();
    const QList<TSizeRatio>& SizeRatios() const { return FRatios; }
    // Places every recorded child for the current client size.
    void ApplySizeRatios();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordChildren(QWidget* container, int clientWidth, int clientHeight);

    QList<TSizeRatio> FRatios;
    bool FRecorded = false;
};
