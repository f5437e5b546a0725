#pragma once
// A one-line label for texts of any length: it shrinks with the window and then ends its
// text in "…"; the full text is always in its tooltip and its accessible name, so it can be
// read by hovering and by a screen reader.
#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    // Sets the text with its tooltip and accessible name.
    void SetFullText(const QString& text);
    // True while the text shown is cut short.
    bool IsElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString ShownText() const;
};
