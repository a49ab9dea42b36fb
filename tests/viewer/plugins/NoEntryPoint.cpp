// A shared object in the plug-in folder that is not a plug-in: it lacks the entry point.

#include "picturebox/plugin/OrvPluginApi.h"

extern "C" ORV_PLUGIN_EXPORT int OrvTestNotAPlugin() {
    return 1;
}
