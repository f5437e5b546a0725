#pragma once
// The sign-on sequence that every new connection of a broker runs inside its connect.
// Windows and the token service are reached through the broker's ISignOnPrompts.
#include <QString>
#include <QStringList>

class TTelvar;

// Run by the connect right after the handshake. Returns normally when the user is signed on;
// otherwise sends the goodbye and raises EBrokerError code 20004 with an empty action. The
// broker's call state (arguments, procedure, version, results, clear flags, KernelLogIn and
// LogIn) is the same afterwards as before.
void SignOnUser(TTelvar& broker);

// Sign-on without a window, by LogIn().Mode; false with the reason in LogIn().ErrorText.
bool SilentSignOn(TTelvar& broker);

// Division choice after sign-on ("JVS DIVISION GET", the division prompt, "JVS DIVISION SET").
bool ChooseDivision(TTelvar& broker);

// "JVS GET USER INFO" into User(); errors ignored.
void LoadUserDetails(TTelvar& broker);

// The user details, IPprotocol from the transport and "QKB GET BROKER INFO" (which may set
// the keep-alive interval). Its failure is shown as a notice and sign-on goes on.
void GetBrokerInformation(TTelvar& broker);

// The keep-alive interval for the first line of "QKB GET BROKER INFO": N * 450 ms when N > 14,
// else 81000 ms.
int KeepAliveIntervalFor(const QString& firstLine);

// The texts "(" + piece 3 + ") " + piece 2 for lines 1 to N of a "JVS DIVISION GET" reply,
// sorted; `preselected` becomes the index of the entry whose piece 4 is "1", or -1.
QStringList DivisionEntries(const QStringList& reply, int& preselected);

// The station number of a chosen entry: the text between its first "(" and the next ")".
QString StationOfDivisionEntry(const QString& entry);

// The security identifier text of the user running the program ("S-1-22-1-" + uid).
QString UserSidText();
