// The OpenAL backend on a loopback device: OpenAL Soft mixes into memory, so what a player would
// hear can be measured without speakers.
#include <cmath>

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/openal_backend.h"

namespace {

using namespace eng;

// The device, the clips and the stream share this rate, so a length in seconds means the same
// number of frames for each of them.
constexpr int kRate = 44100;

class OpenAlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    al_ = OpenAlBackend::OpenLoopback(kRate, &error);
    // A skip in SetUp keeps the test body from running, so the tests can use al_ without a null
    // check.
    if (!al_) GTEST_SKIP() << "no OpenAL loopback device: " << error;
  }
  // Mixes `seconds` in device-sized periods and returns the loudest sample heard.
  int Listen(double seconds) {
    constexpr int kPeriod = 256;
    // The output is stereo, two samples to a frame. Doubling after the cast keeps the size even;
    // with an odd size the last pass would ask for 0 frames and the loop would not end.
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t done = 0; done < out.size();) {
      // The last period may be short: 0.01 s is 441 frames, mixed as 256 and then 185.
      int frames = static_cast<int>(std::min<size_t>(kPeriod, (out.size() - done) / 2));
      EXPECT_TRUE(al_->Render(out.data() + done, frames));
      done += static_cast<size_t>(frames) * 2;
    }
    return audio_test::Peak(out);
  }
  // The device ramps a change over its next period.
  void Settle() { Listen(0.01); }
  std::unique_ptr<OpenAlBackend> al_;
};

TEST_F(OpenAlBackendTest, PlaysAtItsGainAndPitchAndEndsWithItsClip) {
  SoundClipRef clip = audio_test::SineClip("beep", 0.2, kRate);
  VoiceId v = al_->Play(clip, {.gain = 1, .pitch = 1, .loop = false}, {}, 0);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(al_->State(v), VoiceState::Playing);
  int full = Listen(0.05);
  EXPECT_GT(full, 8000) << "a half-scale sine is heard";
  al_->SetParams(v, {.gain = 0.5f, .pitch = 1, .loop = false});
  // Without this wait the ramp from the old gain would be part of the next measurement, and its
  // loudest sample would hide the new level.
  Settle();
  EXPECT_NEAR(Listen(0.03), full / 2, full / 10);
  al_->SetParams(v, {.gain = 0, .pitch = 1, .loop = false});
  Settle();
  EXPECT_LT(Listen(0.03), 50) << "gain 0 is silence";
  // Silence does not hold the voice back. The listening so far adds up to 0.05 + 0.01 + 0.03 +
  // 0.01 + 0.03 = 0.13 s.
  EXPECT_NEAR(al_->Position(v), 0.13, 0.01);
  // Brings the total to 0.23 s, past the end of the 0.2 s clip.
  Listen(0.1);
  EXPECT_EQ(al_->State(v), VoiceState::Stopped) << "the clip ended";
  al_->Update();
  EXPECT_EQ(al_->Position(v), 0.0);

  // Twice the pitch, half the time.
  VoiceId fast = al_->Play(clip, {.gain = 1, .pitch = 2, .loop = false}, {}, 0);
  // At double pitch the clip lasts 0.1 s, so the voice is checked at 0.09 s and again at 0.11 s.
  Listen(0.09);
  EXPECT_EQ(al_->State(fast), VoiceState::Playing);
  Listen(0.02);
  EXPECT_EQ(al_->State(fast), VoiceState::Stopped);

  // A looping voice goes on; a paused one is silent and holds its place.
  VoiceId loop = al_->Play(clip, {.gain = 1, .pitch = 1, .loop = true}, {}, 0);
  // Two and a half passes of the clip, so the voice must have wrapped round to be still playing.
  Listen(0.5);
  EXPECT_EQ(al_->State(loop), VoiceState::Playing);
  al_->Pause(loop);
  Settle();
  // Read after settling, so that the comparison below covers paused time alone.
  double at = al_->Position(loop);
  EXPECT_LT(Listen(0.05), 50);
  EXPECT_EQ(al_->State(loop), VoiceState::Paused);
  EXPECT_NEAR(al_->Position(loop), at, 1e-6);
  al_->Resume(loop);
  Settle();
  EXPECT_GT(Listen(0.05), 8000);
  al_->Stop(loop);
  Settle();
  EXPECT_LT(Listen(0.05), 50);
}

TEST_F(OpenAlBackendTest, BuffersGoWithTheirClipAndStreamsPlayWhatIsQueued) {
  {
    // The inner scope ends the test's own hold on the clip. Listening past its 0.05 s first lets
    // the voice stop, and the Update after the scope can then free the buffer.
    SoundClipRef clip = audio_test::SineClip("gone", 0.05, kRate);
    al_->Prepare(clip);
    EXPECT_EQ(al_->bufferCount(), 1u);
    VoiceId v = al_->Play(clip, {}, {}, 0);
    Listen(0.1);
    EXPECT_EQ(al_->State(v), VoiceState::Stopped);
  }
  al_->Update();
  EXPECT_EQ(al_->bufferCount(), 0u) << "an unloaded clip's buffer is freed";

  StreamId s = al_->OpenStream(2, kRate, {});
  ASSERT_NE(s, 0u);
  // 0.1 s of stereo is 8820 samples but 4410 frames, and QueueStream takes frames, hence the
  // division by 2.
  auto sound = audio_test::Sine(0.1, kRate, 2);
  al_->QueueStream(s, sound.data(), sound.size() / 2);
  al_->QueueStream(s, sound.data(), sound.size() / 2);
  EXPECT_NEAR(al_->StreamQueuedSeconds(s), 0.2, 1e-3);
  EXPECT_GT(Listen(0.15), 8000);
  // 0.15 s of the queued 0.2 s has been heard, which leaves 0.05 s.
  al_->Update();
  EXPECT_NEAR(al_->StreamPlayedSeconds(s), 0.15, 0.01);
  EXPECT_NEAR(al_->StreamQueuedSeconds(s), 0.05, 0.01);
  // Goes to 0.25 s in total, more than was queued, so the stream runs dry.
  Listen(0.1);
  EXPECT_NEAR(al_->StreamQueuedSeconds(s), 0.0, 1e-3) << "ran dry";
  al_->QueueStream(s, sound.data(), sound.size() / 2);
  al_->QueueStream(s, sound.data(), sound.size() / 2);
  EXPECT_GT(Listen(0.05), 8000) << "more sound starts it again";
  al_->SetStreamGain(s, 0);
  Settle();
  EXPECT_LT(Listen(0.05), 50);
  // Of the new 0.2 s, 0.05 + 0.01 + 0.05 = 0.11 s has gone by, the silent part included, so about
  // 0.09 s is left.
  EXPECT_GT(al_->StreamQueuedSeconds(s), 0.05) << "a silenced stream still plays on";
  al_->CloseStream(s);
  // A closed stream's id can still be asked and reads as empty, although sound was left in the
  // queue.
  EXPECT_EQ(al_->StreamQueuedSeconds(s), 0.0);
}

}  // namespace
