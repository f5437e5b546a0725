#pragma once
// The outside lab values of the Enter Information page as typed.
#include <QDate>
#include <QString>

struct TOutsideLabValues {
    QString Inr;
    QString Hct;
    QDate DrawDate;
    QString Location;
    QString Phone;
    QString Fax;
};
