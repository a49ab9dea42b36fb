/*
 * Loads plug-in shared libraries with dlopen and obtains an object through their entry point
 * symbol. Each object is wrapped in a PluginObject whose calls run through Guarded, so a C++
 * exception from the plug-in arrives as OrvError kErrPluginFailed. Create keeps an object only if
 * its ABI version is one of the two known ones and all five function members are set; otherwise
 * the object is released at once. Show lends the plug-in a copy of the picture's pixels and, on a
 * result of -1, rebuilds the caller's picture from the returned buffer. Libraries are found from a
 * class id of the form name + ".clsMain".
 */
#include "viewer/plugins/PluginHost.h"

#include "common/Paths.h"
#include "common/core/OrvError.h"
#include "picturebox/document/PictureDocument.h"
#include "picturebox/plugin/PluginPicture.h"

#include <dlfcn.h>
#include <exception>
#include <optional>
#include <string>

namespace orv::viewer {
namespace {

const QString kClassSuffix = QStringLiteral(".clsMain");

// Runs a call into the plug-in; an exception that escapes it becomes error 440.
template <typename Call>
auto Guarded(Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& error) {
        throw OrvError(kErrPluginFailed,
                       std::string(ViewerErrorText(kErrPluginFailed)) + ": " + error.what());
    } catch (...) {
        throw OrvError(kErrPluginFailed, ViewerErrorText(kErrPluginFailed));
    }
}

// Gives an object back to its plug-in; nothing the plug-in throws there reaches the viewer.
void ReleaseObject(OrvPluginObject* object) {
    // An object without Release cannot be handed back, so nothing is done.
    if (object->Release == nullptr) {
        return;
    }
    try {
        object->Release(object);
    } catch (...) {
        // The object is gone either way; a plug-in failing to tidy up changes nothing here.
    }
}

bool HasEveryMember(const OrvPluginObject& object) {
    return object.Release != nullptr && object.CanCreate != nullptr &&
           object.PluginName != nullptr && object.Version != nullptr && object.Show != nullptr;
}

} // namespace

QString PluginClassId(const QString& libraryPath) {
    // For example, ".../Sharpen.so" gives "Sharpen.clsMain".
    return NameWithoutExtension(FileNameOfPath(libraryPath)) + kClassSuffix;
}

std::unique_ptr<PluginObject> PluginObject::Create(const QString& libraryPath,
                                                   const QString& classId) {
    // RTLD_LOCAL keeps each plug-in's symbols to itself; the handle is never closed (see the
    // class comment).
    void* library = dlopen(PathToLocalName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    const auto entry =
        reinterpret_cast<OrvPluginCreateObjectFn>(dlsym(library, ORV_PLUGIN_ENTRY_POINT));
    if (entry == nullptr) {
        return nullptr;
    }
    OrvPluginObject* object = nullptr;
    try {
        // A plug-in of the first version may refuse a newer host; it is asked as one of its own.
        object = entry(classId.toUtf8().constData(), ORV_PLUGIN_ABI_VERSION);
        if (object == nullptr) {
            object = entry(classId.toUtf8().constData(), ORV_PLUGIN_ABI_VERSION_1);
        }
    } catch (...) {
        return nullptr;
    }
    // Covers a null result from both the current and the first-version request.
    if (object == nullptr) {
        return nullptr;
    }
    // The object is released before rejection, so a refused object never leaks back to the caller.
    if ((object->abiVersion != ORV_PLUGIN_ABI_VERSION &&
         object->abiVersion != ORV_PLUGIN_ABI_VERSION_1) ||
        !HasEveryMember(*object)) {
        ReleaseObject(object);
        return nullptr;
    }
    return std::unique_ptr<PluginObject>(new PluginObject(object));
}

PluginObject::~PluginObject() {
    ReleaseObject(m_object);
}

bool PluginObject::CanCreate() {
    return Guarded([this] { return m_object->CanCreate(m_object) != 0; });
}

QString PluginObject::PluginName() {
    return Guarded([this] { return QString::fromUtf8(m_object->PluginName(m_object)); });
}

int32_t PluginObject::Show(Picture& wPicture) {
    // The plug-in works on a copy, so wPicture changes only when the result is -1 and a valid
    // picture comes back.
    Picture copy = wPicture;
    OrvPixelBuffer buffer = plugin::BorrowPixels(copy);
    const int32_t result = Guarded([this, &buffer] { return m_object->Show(m_object, &buffer); });
    Picture edited;
    std::optional<OrvError> invalid;
    if (result == -1) {
        try {
            edited = plugin::PictureFromBuffer(buffer, m_object->abiVersion);
        } catch (const OrvError& error) {
            invalid = error;
        }
        if (!invalid && edited.isNull()) {
            invalid = OrvError(kErrInvalidPicture, ErrorText(kErrInvalidPicture));
        }
    }
    // The buffer is released before any error is rethrown, so a bad result never leaks the
    // borrowed pixels.
    plugin::ReleaseBuffer(buffer);
    if (invalid) {
        throw *invalid;
    }
    if (result == -1) {
        wPicture = edited;
    }
    return result;
}

std::unique_ptr<PluginObject> CreatePluginObject(const QString& pluginFolder,
                                                 const QString& classId) {
    std::unique_ptr<PluginObject> object;
    if (classId.endsWith(kClassSuffix, Qt::CaseInsensitive)) {
        // For example, "Sharpen.clsMain" (suffix matched case-insensitively) gives pluginFolder +
        // "Sharpen.so"; the folder is joined as is, so it must end with a separator.
        const QString name = classId.left(classId.size() - kClassSuffix.size());
        object = PluginObject::Create(pluginFolder + name + QStringLiteral(".so"), classId);
    }
    if (!object) {
        throw OrvError(kErrCannotCreateObject,
                       "Cannot create the plug-in object " + classId.toStdString());
    }
    return object;
}

QString PluginNameOf(const QString& libraryPath) {
    const std::unique_ptr<PluginObject> object =
        PluginObject::Create(libraryPath, PluginClassId(libraryPath));
    if (!object) {
        return {};
    }
    try {
        // A refusal from CanCreate, or a plug-in error in either call, gives an empty name just as
        // a failed load does.
        return object->CanCreate() ? object->PluginName() : QString();
    } catch (const OrvError&) {
        return {};
    }
}

} // namespace orv::viewer
