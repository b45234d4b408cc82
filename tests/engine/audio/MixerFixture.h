// The engine on the manual audio backend, with full volumes, for tests that play sound
// through the mixer and read what it made.
#pragma once

#include "common/EngineFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace MbTest {

class MixerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(Engine::AudioSystem::backend(), Engine::AudioBackend::Manual);
        Engine::AudioListener::volume = 1.0f;
    }
    void TearDown() override {
        Engine::AudioSystem::SetCapture(nullptr);
        Engine::AudioListener::volume = 1.0f;
        Engine::AudioListener::musicVolume = 1.0f;
        Engine::AudioListener::effectsVolume = 1.0f;
        EngineFixture::TearDown();
    }
    Engine::AudioSource &NewSource(std::shared_ptr<Engine::AudioClip> clip) {
        auto &go = Engine::CreateObject("speaker");
        auto &s = go.AddComponent<Engine::AudioSource>();
        s.clip = std::move(clip);
        return s;
    }
};

} // namespace MbTest
