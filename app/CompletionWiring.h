#pragma once
// The completion controller's input and calls as the main window provides them.
#include "app/controllers/TCompletionController.h"

class TfrmTavrel;

// What the pages hold and the run state; `relock` when the last save failed part-way.
TCompletionInput CompletionInputOf(const TfrmTavrel& window, bool relock);
// The server calls on the shared broker, and the window's own steps the save runs between them.
TCompletionCalls CompletionCallsOf(TfrmTavrel& window);
// The shared broker exists and is connected.
bool SharedBrokerConnected();
