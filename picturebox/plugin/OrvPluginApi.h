/*
 * The plug-in contract of Orv View: everything a plug-in author needs, in plain C.
 *
 * A plug-in is a shared object NAME.so in the folder plugins/ beside the viewer. Its class
 * identifier is NAME followed by ".clsMain" (for OrvViewFilterPack.so:
 * "OrvViewFilterPack.clsMain"). The library exports one C function, OrvPluginCreateObject (see
 * below), that makes the object for that class identifier. The viewer lists every plug-in whose
 * object reports CanCreate true and a non-empty PluginName as an item of Image > Plugins, in the
 * order the folder lists the files; a library that cannot be loaded, lacks the entry point, answers
 * NULL, speaks another ABI version or throws is left out silently. A library whose loading took
 * the viewer down (it crashed while asked for its name) is left out at the following starts, with
 * a message saying how to enable it again.
 *
 * Lifetime: the viewer makes a new object for every use (reading the name at start-up, each
 * click on the menu item) and calls Release when done; it keeps no object between uses. The
 * library itself stays loaded until the viewer ends, so values a plug-in keeps in its own
 * globals persist between uses.
 *
 * Threads: every call comes on the viewer's interface thread. Show is modal: it returns only
 * when the user has finished. A plug-in may use Qt Widgets (the viewer's QApplication exists)
 * but nothing of C++ or Qt crosses this interface: only the types of this header.
 *
 * Errors: no C++ exception may leave any function of this interface. Report a failure of Show
 * by its result (any value other than -1 and 0 is an error code; the viewer shows "Error
 * processing plugin, code " and the number). The viewer also catches what escapes, but a plug-in
 * that throws is treated as broken.
 *
 * Texts are UTF-8, owned by the object and valid until the next call on it or its Release.
 */
#ifndef ORV_PLUGIN_API_H
#define ORV_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this contract. A host passes its own to OrvPluginCreateObject and refuses an
 * object that reports a version it does not know. Version 2 added OrvPixelBuffer.length; a host
 * of version 2 still takes objects of version 1 (asking with hostAbiVersion 1 when the plug-in
 * answers NULL to 2), and copies their results without relying on a length. */
#define ORV_PLUGIN_ABI_VERSION 2u
#define ORV_PLUGIN_ABI_VERSION_1 1u

/* The name of the entry point, for dlsym. */
#define ORV_PLUGIN_ENTRY_POINT "OrvPluginCreateObject"

/* Pixels: 4 bytes each, in memory order blue, green, red, unused (the unused byte may hold
 * anything and is ignored). */
#define ORV_PIXEL_FORMAT_BGRX32 1

/* A picture's pixels. Rows run top to bottom; stride is the distance in bytes from the start of
 * one row to the next (at least 4 * width). An empty picture has width 0, height 0 and data NULL.
 * owner is opaque to the receiver; release, when not NULL, frees the pixels (and owner) and is
 * called exactly once by whoever ends up holding the buffer. length (version 2) is the number of
 * bytes that data points to; the receiver refuses a buffer whose rows reach past it. */
typedef struct OrvPixelBuffer {
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t format; /* ORV_PIXEL_FORMAT_BGRX32 */
    uint8_t* data;
    void* owner;
    void (*release)(struct OrvPixelBuffer* buffer);
    uint64_t length;
} OrvPixelBuffer;

/* The plug-in object (class clsMain). abiVersion and Release keep their place in every version of
 * the contract, so that a host can always read the version and give back an object it refuses.
 * instance is the plug-in's own; the host never reads it. */
typedef struct OrvPluginObject {
    uint32_t abiVersion; /* ORV_PLUGIN_ABI_VERSION the plug-in was built with */
    void (*Release)(struct OrvPluginObject* self);
    void* instance;

    /* Nonzero when the plug-in is usable; the host lists it only then. */
    int32_t (*CanCreate)(struct OrvPluginObject* self);
    /* The caption of the plug-in's menu item; empty or NULL keeps it out of the menu. */
    const char* (*PluginName)(struct OrvPluginObject* self);
    /* The plug-in's version text (for example "1.0.92"); the host does not need it. */
    const char* (*Version)(struct OrvPluginObject* self);
    /* Runs the plug-in modally on the picture wPicture and answers:
     *   -1  done: *wPicture now holds the result;
     *    0  cancelled: nothing changed;
     *   any other value: an error code.
     * On entry *wPicture is a private copy of the viewer's picture (release NULL: the host frees
     * it). To answer -1 the plug-in either edits those pixels in place, or stores in *wPicture a
     * buffer of its own (any size, its length set) with a release function, which the host calls
     * once it has copied the pixels. Whatever the result, the host calls a non-NULL
     * wPicture->release after Show returns. */
    int32_t (*Show)(struct OrvPluginObject* self, OrvPixelBuffer* wPicture);
} OrvPluginObject;

/* The entry point every plug-in exports under the name ORV_PLUGIN_ENTRY_POINT. It answers a new
 * object for classId (compare it case-insensitively with "NAME.clsMain"), or NULL when the
 * library has no such class or cannot serve a host of hostAbiVersion. */
typedef OrvPluginObject* (*OrvPluginCreateObjectFn)(const char* classId, uint32_t hostAbiVersion);

#if defined(__GNUC__)
#define ORV_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define ORV_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORV_PLUGIN_API_H */
