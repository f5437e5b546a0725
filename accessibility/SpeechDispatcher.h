#pragma once
// The desktop's speech service, reached through libspeechd when it is installed. The library is
// loaded at run time, so the program runs (silently) on workstations without it.
#include <QString>

class TSpeechDispatcher {
public:
    TSpeechDispatcher();
    ~TSpeechDispatcher();
    TSpeechDispatcher(const TSpeechDispatcher&) = delete;
    TSpeechDispatcher& operator=(const TSpeechDispatcher&) = delete;

    // Whether the service was found and a connection opened.
    bool Available() const { return FConnection != nullptr; }
    // Says the text, cancelling what the program said before; false when it could not be sent.
    bool Say(const QString& text);

private:
    void* FLibrary = nullptr;
    void* FConnection = nullptr;
    void* FSay = nullptr;
    void* FCancel = nullptr;
    void* FClose = nullptr;
};
