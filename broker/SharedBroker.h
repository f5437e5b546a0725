#pragma once
// The one broker of the program, used by the remote call layer and by the windows that fill
// list parameters with their own subscripts.
class QObject;
class TTelvar;

// The shared broker, or nullptr before it was created (or after it was freed).
TTelvar* SharedBroker();

// Creates the shared broker when it does not exist yet (owner: `owner`, normally the
// application object) with KernelLogIn true, LogIn().Mode lmAppHandle, ClearParameters and
// ClearResults true, DebugMode false; returns it.
TTelvar& EnsureSharedBroker(QObject* owner = nullptr);

// Frees the shared broker (disconnecting it); the next EnsureSharedBroker makes a new one.
void FreeSharedBroker();
