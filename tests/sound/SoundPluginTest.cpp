// A sound a plugin library loads plays on the host's device and sits in the host's module
// list, although the plugin runs its own copy of the sound code.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/SoundFiles.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"
#include "TestSystem.h"

namespace {

using LoadSoundInPlugin = CSoundModule* (*)(CSoundSystem*, const void*, int, const char*);

TEST(SoundInPlugin, LoadsAndPlaysOnTheHostsDevice)
{
    SetTestEnvironment("SDL_AUDIODRIVER", "dummy");
    CSoundSystem& host = CSoundSystem::Instance();
    ASSERT_TRUE(host.Init(nullptr));
    void* plugin = OpenTestLibrary(SOUND_TEST_PLUGIN);
    ASSERT_NE(nullptr, plugin) << SOUND_TEST_PLUGIN;
    auto load = reinterpret_cast<LoadSoundInPlugin>(TestLibrarySymbol(plugin, "LoadSoundInPlugin"));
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

    CloseTestLibrary(plugin);
    EXPECT_TRUE(host.Free());
}

} // namespace
