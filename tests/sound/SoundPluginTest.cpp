// A sound a plugin library loads plays on the host's device and sits in the host's module
// list, although the plugin runs its own copy of the sound code.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "platform/audio/SoundFiles.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"

namespace {

using LoadSoundInPlugin = CSoundModule* (*)(CSoundSystem*, const void*, int, const char*);

TEST(SoundInPlugin, LoadsAndPlaysOnTheHostsDevice)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CSoundSystem& host = CSoundSystem::Instance();
    ASSERT_TRUE(host.Init(nullptr));
    void* plugin = dlopen(SOUND_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, plugin) << dlerror();
    auto load = reinterpret_cast<LoadSoundInPlugin>(dlsym(plugin, "LoadSoundInPlugin"));
    ASSERT_NE(nullptr, load);

    const soundfiles::Bytes wav = soundfiles::EncodedSine("wav", 1.0, 440);
    CSoundModule* module = load(&host, wav.data(), static_cast<int>(wav.size()), "wav");
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(std::vector<CSoundModule*>{module}, host.GetModules());
    float length = 0;
    EXPECT_TRUE(module->GetPlayLength(&length));
    EXPECT_FLOAT_EQ(1.0f, length);
    EXPECT_TRUE(module->Play());
    EXPECT_TRUE(module->IsPlaying());
    // The plugin made it, so its code deletes it, and takes it off the host's list.
    delete module;
    EXPECT_TRUE(host.GetModules().empty());

    dlclose(plugin);
    EXPECT_TRUE(host.Free());
}

} // namespace
