#pragma once
// The sign-on windows' message boxes go through the program's one message box, so they look
// like every other box of the program and a test's scripted boxes see them too.
#include "broker/signon/SignOnMessage.h"

// The message-box flags for a sign-on box of this kind with these buttons.
int SignOnMessageFlags(signon::TSignOnMessageKind kind, QMessageBox::StandardButtons buttons);
// The sign-on window's button for the program's answer code (mbOK, mbYes ...).
QMessageBox::StandardButton SignOnMessageAnswer(int answer);

// Installs the handler that routes every sign-on box through ShowMessageBox.
void InstallSignOnMessageBoxes();
