#pragma once
// The viewer's side of the plug-in contract (picturebox/plugin/OrvPluginApi.h): loading a
// plug-in library, making its object for a class identifier, and calling the object's members
// with every failure of the plug-in turned into a result or an OrvError, never a crash of the
// viewer through a C++ exception.

#include "picturebox/document/Picture.h"
#include "picturebox/plugin/OrvPluginApi.h"
#include "viewer/ViewerErrors.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace orv::viewer {

// The class identifier of a plug-in library: its file name without extension + ".clsMain".
QString PluginClassId(const QString& libraryPath);

// One plug-in object, released when this is destroyed. Its library stays loaded until the
// program ends: the plug-in may keep values between uses, and unloading a library that uses
// the toolkit is not safe.
class PluginObject {
public:
    // The object for classId from the library at libraryPath; nullptr when the library cannot be
    // loaded, has no entry point, answers no object, reports an ABI version other than 1 and 2,
    // leaves a member empty or throws from its entry point.
    static std::unique_ptr<PluginObject> Create(const QString& libraryPath, const QString& classId);
    ~PluginObject();
    PluginObject(const PluginObject&) = delete;
    PluginObject& operator=(const PluginObject&) = delete;

    // The contract's members. An exception that escapes the plug-in raises error 440.
    bool CanCreate();
    QString PluginName();
    // Runs the plug-in on a private copy of wPicture. On -1 wPicture becomes the result; on any
    // other result it is left alone. A result of -1 with an empty or malformed buffer, or one
    // whose rows reach past its length, raises error 481 (the picture stays).
    int32_t Show(Picture& wPicture);

private:
    explicit PluginObject(OrvPluginObject* object) : m_object(object) {}

    OrvPluginObject* m_object;
};

// The object of the plug-in that the class identifier names inside pluginFolder (ending with
// "/"): the library NAME.so for "NAME.clsMain". Raises error 429 when it cannot be made.
std::unique_ptr<PluginObject> CreatePluginObject(const QString& pluginFolder,
                                                 const QString& classId);

// The menu caption of a usable plug-in library: its PluginName when it can be created and its
// CanCreate is true; "" for any failure, which is not reported.
QString PluginNameOf(const QString& libraryPath);

} // namespace orv::viewer
