// EffectsPlugin.cpp: the classes orb_effects.dll offers.
#include "common/PluginEntry.h"
#include "effects/Background.h"
#include "effects/Blur.h"
#include "effects/Flash.h"
#include "effects/Image.h"
#include "effects/LitObject.h"
#include "effects/Scroller.h"
#include "effects/ShadowScene.h"

using namespace OrbEffects;

// Lists the effect classes this plugin offers, each entry pairing the kind "Effect" and a class
// name with the function that creates the object. The entries and the table are local statics,
// built once and kept between calls, so the returned reference stays usable while the plugin is
// loaded.
const CPluginClassTable& ShippedClassTable() {
    static const PluginClassEntry classes[] = {
        {"Effect", CBackground::kClassName, &CreatePluginObject<CBackground>},
        {"Effect", CImage::kClassName, &CreatePluginObject<CImage>},
        {"Effect", CLitObject::kClassName, &CreatePluginObject<CLitObject>},
        {"Effect", CScroller::kClassName, &CreatePluginObject<CScroller>},
        {"Effect", CFlash::kClassName, &CreatePluginObject<CFlash>},
        {"Effect", CBlur::kClassName, &CreatePluginObject<CBlur>},
        {"Effect", CShadowScene::kClassName, &CreatePluginObject<CShadowScene>},
    };
    static const CPluginClassTable table(classes);
    return table;
}
