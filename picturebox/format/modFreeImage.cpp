#include "picturebox/format/modFreeImage.h"

#include <FreeImage.h>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace orv::modFreeImage {
namespace {

// libtiff's handler type: module name, printf format and its arguments.
using TiffHandler = void (*)(const char*, const char*, va_list);
using TiffSetHandler = TiffHandler (*)(TiffHandler);

thread_local std::string t_lastMessage;
thread_local std::string t_latestMessage;

std::mutex g_mutex;
int g_refCount = 0;
TiffHandler g_previousTiffWarning = nullptr;
TiffHandler g_previousTiffError = nullptr;

void LogInDebug(const char* source, const char* text) {
#ifndef NDEBUG
    std::fprintf(stderr, "modFreeImage: %s: %s\n", source, text);
#else
    (void)source;
    (void)text;
#endif
}

void OnFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* msg) {
    const char* text = msg != nullptr ? msg : "";
    SetLastMessage(text);
    const char* format = FreeImage_GetFormatFromFIF(fif);
    LogInDebug(format != nullptr ? format : "FreeImage", text);
}

void OnTiffMessage(const char* module, const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt != nullptr ? fmt : "", ap);
    std::string message = module != nullptr ? std::string(module) + ": " + text : text;
    SetLastMessage(message);
    LogInDebug("TIFF", message.c_str());
}

// FreeImage on this platform decodes TIFF through the system's shared libtiff, whose default
// handlers print to standard error (unknown tags and the like). FreeImage does not route them,
// so the handlers are set in the libtiff that the process has loaded for FreeImage; a FreeImage
// built with its own private libtiff exports none and routes them itself.
TiffSetHandler FindTiffSetter(const char* name) {
    return reinterpret_cast<TiffSetHandler>(dlsym(RTLD_DEFAULT, name));
}

void InstallTiffHandlers() {
    if (const TiffSetHandler setWarning = FindTiffSetter("TIFFSetWarningHandler")) {
        g_previousTiffWarning = setWarning(OnTiffMessage);
    }
    if (const TiffSetHandler setError = FindTiffSetter("TIFFSetErrorHandler")) {
        g_previousTiffError = setError(OnTiffMessage);
    }
}

void RestoreTiffHandlers() {
    if (const TiffSetHandler setWarning = FindTiffSetter("TIFFSetWarningHandler")) {
        setWarning(g_previousTiffWarning);
    }
    if (const TiffSetHandler setError = FindTiffSetter("TIFFSetErrorHandler")) {
        setError(g_previousTiffError);
    }
}

} // namespace

void Initialise() {
    const std::lock_guard lock(g_mutex);
    FreeImage_Initialise(FALSE);
    if (g_refCount++ == 0) {
        FreeImage_SetOutputMessage(OnFreeImageMessage);
        InstallTiffHandlers();
    }
}

void DeInitialise() {
    const std::lock_guard lock(g_mutex);
    if (g_refCount == 0) {
        return;
    }
    if (--g_refCount == 0) {
        FreeImage_SetOutputMessage(nullptr);
        RestoreTiffHandlers();
    }
    FreeImage_DeInitialise();
}

const std::string& LastMessage() {
    return t_lastMessage;
}

void ClearLastMessage() {
    t_lastMessage.clear();
}

std::string TakeLatestMessage() {
    return std::exchange(t_latestMessage, std::string());
}

void SetLastMessage(const std::string& message) {
    t_latestMessage = message;
    if (t_lastMessage.empty()) {
        t_lastMessage = message;
    }
}

} // namespace orv::modFreeImage
