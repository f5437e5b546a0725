#pragma once
// The about window of the Help menu: the program's version values and its checksum.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TfrmAboutTVL : public QDialog {
    Q_OBJECT
public:
    // programPath: the program file whose version values and checksum are shown.
    explicit TfrmAboutTVL(const QString& programPath, QWidget* parent = nullptr);

    QLabel* lblComments() const { return FComments; }
    QLabel* lblCrc() const { return FCrc; }

private:
    QLabel* FComments = nullptr;
    QLabel* FCrc = nullptr;
};

// "mm/dd/yyyy" of a link time stamp in seconds since 1 January 1970.
QString LinkDateText(qint64 secondsSince1970);
// "CRC: " and 8 upper-case hexadecimal digits.
QString CrcText(quint32 crc);
