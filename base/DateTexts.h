#pragma once
// Dates as the user reads them and as the server reads them. The user sees the workstation's
// short date form, always with a four-digit year (a two-digit year is ambiguous): "1/4/2027" on
// a month/day/year workstation, "04/01/2027" on a day/month/year one, "2027/01/04" where the
// year comes first. The server reads month/day/year ("01/04/2027") whatever the workstation's
// order, and the texts it sends are in that form.
#include <QDate>
#include <QLocale>
#include <QString>

// The workstation's short date format with every two-digit year made four digits.
QString DisplayDateFormat(const QLocale& locale = QLocale());
// A date for the user; empty for an invalid date.
QString DisplayDateText(const QDate& date, const QLocale& locale = QLocale());
// A date the user reads or typed, in the display form (a two-digit year is taken as the
// nearest such year, at most 50 years ahead); invalid when it is no such date.
QDate ReadDisplayDate(const QString& text, const QLocale& locale = QLocale());
// What a field that takes a date or a word ("pending", "Indefinite") sends: the server form
// when the typed text reads as a date in the display form, else the text as typed.
QString ServerDateFromTyped(const QString& typed, const QLocale& locale = QLocale());

// A date for the server: "MM/dd/yyyy"; empty for an invalid date.
QString ServerDateText(const QDate& date);
// A date the server wrote (month/day/year, a two- or four-digit year, a time after "@" or a
// blank ignored); invalid when it is no such date.
QDate ReadServerDate(const QString& text);
// A date text the server sent, shown to the user: the display form when it reads as a date
// (a time after it kept as it came), else the text as it came (empty stays empty).
QString DisplayServerDate(const QString& serverText, const QLocale& locale = QLocale());
// A ready-made line of the server (a report row) with every month/day/year date in it in the
// display form. A date that became shorter or longer gives or takes the blanks after it, so the
// columns after it stay where they were.
QString DisplayServerDatesIn(const QString& line, const QLocale& locale = QLocale());
