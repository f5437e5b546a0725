#include "accessibility/SpeechDispatcher.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// The library's own entry points and the values of its enumerations (libspeechd.h): the
// connection mode SPD_MODE_SINGLE and the priority SPD_MESSAGE.
using TSpdOpen = void* (*)(const char*, const char*, const char*, int);
using TSpdSay = int (*)(void*, int, const char*);
using TSpdCancelSelf = int (*)(void*);
using TSpdClose = void (*)(void*);
constexpr int kSpdModeSingle = 0;
constexpr int kSpdMessage = 2;

#if __has_include(<speech-dispatcher/libspeechd.h>)
} // namespace
#include <speech-dispatcher/libspeechd.h>
namespace {
// Where the library's header is installed, the values above are checked against it.
static_assert(SPD_MODE_SINGLE == kSpdModeSingle && SPD_MESSAGE == kSpdMessage);
static_assert(std::is_same_v<decltype(&spd_say), int (*)(SPDConnection*, SPDPriority, const char*)>);
#endif

template <typename T> T As(void* symbol) {
    return reinterpret_cast<T>(symbol);
}

} // namespace

TSpeechDispatcher::TSpeechDispatcher() {
    FLibrary = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!FLibrary)
        return;
    auto open = As<TSpdOpen>(dlsym(FLibrary, "spd_open"));
    FSay = dlsym(FLibrary, "spd_say");
    FCancel = dlsym(FLibrary, "spd_cancel");
    FClose = dlsym(FLibrary, "spd_close");
    if (open && FSay && FClose)
        FConnection = open("tavrel", "main", nullptr, kSpdModeSingle);
}

TSpeechDispatcher::~TSpeechDispatcher() {
    if (FConnection)
        As<TSpdClose>(FClose)(FConnection);
    if (FLibrary)
        dlclose(FLibrary);
}

bool TSpeechDispatcher::Say(const QString& text) {
    if (!FConnection || text.isEmpty())
        return false;
    if (FCancel)
        As<TSpdCancelSelf>(FCancel)(FConnection);
    return As<TSpdSay>(FSay)(FConnection, kSpdMessage, text.toUtf8().constData()) >= 0;
}
