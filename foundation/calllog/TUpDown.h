#pragma once
// A pair of up and down arrow buttons attached to an edit box that holds a whole number: the
// buttons and the edit box's up and down cursor keys step the number within the bounds.
#include <QWidget>

class QLineEdit;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    // The edit box shows the position; its up and down keys step it.
    void Attach(QLineEdit* edit);
    void SetRange(int minimum, int maximum);
    int Minimum() const { return FMinimum; }
    int Maximum() const { return FMaximum; }
    // The position, written to the edit box; kept within the bounds.
    void SetPosition(int position);
    int Position() const { return FPosition; }
    // Steps by `delta` from the number the edit box holds now (or the last position when it
    // holds none).
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FEdit = nullptr;
    int FMinimum = 0;
    int FMaximum = 100;
    int FPosition = 0;
};
