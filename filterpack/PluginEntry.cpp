// The filter pack's side of the plug-in contract: the exported entry point and the C members
// of its object, each forwarding to clsMain. No exception leaves this file.

#include "common/core/OrvError.h"
#include "filterpack/clsMain.h"
#include "picturebox/plugin/OrvPluginApi.h"
#include "picturebox/plugin/PluginPicture.h"

#include <QByteArray>
#include <QtGlobal>

namespace orv::filterpack {
namespace {

// The object's own part: the class, and the texts handed out (valid until the next call).
struct Instance {
    clsMain main;
    QByteArray text;
};

Instance& InstanceOf(OrvPluginObject* self) {
    return *static_cast<Instance*>(self->instance);
}

void Release(OrvPluginObject* self) {
    delete static_cast<Instance*>(self->instance);
    delete self;
}

int32_t CanCreate(OrvPluginObject* self) {
    return InstanceOf(self).main.CanCreate() ? 1 : 0;
}

const char* PluginName(OrvPluginObject* self) {
    Instance& instance = InstanceOf(self);
    try {
        instance.text = instance.main.PluginName().toUtf8();
    } catch (...) {
        return "";
    }
    return instance.text.constData();
}

const char* Version(OrvPluginObject* self) {
    Instance& instance = InstanceOf(self);
    try {
        instance.text = instance.main.Version().toUtf8();
    } catch (...) {
        return "";
    }
    return instance.text.constData();
}

int32_t Show(OrvPluginObject* self, OrvPixelBuffer* wPicture) {
    try {
        Picture picture = plugin::PictureFromBuffer(*wPicture);
        const int32_t result = InstanceOf(self).main.Show(picture);
        if (result == -1) {
            *wPicture = plugin::CopyToOwnedBuffer(picture);
        }
        return result;
    } catch (const OrvError& error) {
        return error.Number();
    } catch (...) {
        return kErrPluginFailed;
    }
}

} // namespace
} // namespace orv::filterpack

extern "C" ORV_PLUGIN_EXPORT OrvPluginObject* OrvPluginCreateObject(const char* classId,
                                                                    uint32_t hostAbiVersion) {
    using namespace orv::filterpack;
    if (hostAbiVersion != ORV_PLUGIN_ABI_VERSION || classId == nullptr ||
        qstricmp(classId, "OrvViewFilterPack.clsMain") != 0) {
        return nullptr;
    }
    try {
        return new OrvPluginObject{ORV_PLUGIN_ABI_VERSION,
                                   &Release,
                                   new Instance,
                                   &CanCreate,
                                   &PluginName,
                                   &Version,
                                   &Show};
    } catch (...) {
        return nullptr;
    }
}
