#pragma once
// What the Exit page holds for the lab orders of the next draw.
#include <QDate>
#include <QTime>

struct TLabOrderValues {
    bool Inr = false; // "Order Local &INR draw" ticked
    bool Cbc = false; // "Order Local C&BC" ticked
    QDate DrawDate;
    bool DrawTimeShown = false; // the clinic keeps appointment times
    QTime DrawTime;
};
