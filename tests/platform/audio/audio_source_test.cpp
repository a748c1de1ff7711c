// Audio sources in a world: how long they play, pausing, one-shots, enabling and disabling.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/service_test_world.hpp"

namespace rf {
namespace {

using testing_support::TestWorld;

// Sources are driven here by running world frames, with no direct mixing: seconds() turns a
// duration into 60 Hz frames, and the tests look at isPlaying() and time() shortly before and
// after a sound is due to end. Clips are registered in SetUp because source() finds them by name.
// One world serves a whole test, so sources made in a loop pile up unless they are destroyed.
class AudioSourceTest : public testing::Test {
protected:
  void SetUp() override {
    audio().clips().add(clips::tone("uno", 440, 1.0f));
    audio().clips().add(clips::click("tic"));
    audio().clips().add(clips::noiseBurst("largo", 3.0f));
  }
  AudioSystem& audio() { return t.world.service<AudioSystem>(); }
  ClipRef clip(const char* name) { return audio().clips().find(name); }
  // The component is added before it has a clip, so playOnAwake finds nothing to play and the
  // source stays quiet until a test starts it.
  AudioSource* source(const char* clipName = "uno") {
    GameObject* go = t.world.createGameObject("fuente");
    auto* s = go->addComponent<AudioSource>();
    s->setClip(clip(clipName));
    return s;
  }
  // Seconds of frames at 60 Hz.
  void seconds(double s) { t.run(static_cast<int>(s * 60 + 0.5), 1.0f / 60); }
  TestWorld t;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOverItsPitch) {
  struct Case {
    float pitch;
    double stillPlaying, stopped;  // seconds after play()
  };
  // The clip lasts 1 s, so it should end after 1 / pitch seconds: at pitch 2 that is 0.5 s,
  // checked at 0.45 and 0.55.
  const Case cases[] = {{1, 0.95, 1.05}, {2, 0.45, 0.55}, {0.5f, 1.95, 2.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = source();
    s->pitch = c.pitch;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    seconds(c.stillPlaying);
    EXPECT_TRUE(s->isPlaying());
    // Runs only the difference, since the first stretch has already passed: 57 frames, then 6
    // more.
    seconds(c.stopped - c.stillPlaying);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(AudioSourceTest, TimeScaleDoesNotSlowSound) {
  AudioSource* s = source();
  // Stops game time altogether; the sound must still end on schedule because it follows real frame
  // time.
  t.world.setTimeScale(0);
  s->play();
  seconds(1.05);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopStopPauseAndRestart) {
  AudioSource* s = source();
  s->loop = true;
  s->play();
  seconds(2.5);
  EXPECT_TRUE(s->isPlaying());
  // After 2.5 s a 1 s clip is in its third round, at 0.5. The tolerance is a little more than one
  // frame.
  EXPECT_NEAR(s->time(), 0.5, 0.02);
  s->loop = false;  // finishes the round it is in
  seconds(0.6);
  EXPECT_FALSE(s->isPlaying());

  s->play();
  seconds(0.5);
  // A paused source reports that it is not playing but keeps its position, unlike stop(), which
  // goes back to 0.
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  double at = s->time();
  seconds(3);
  EXPECT_DOUBLE_EQ(s->time(), at);
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  // Resumes from 0.5, so 0.45 s leads to 0.95, and the next 0.1 s passes the end.
  seconds(0.45);
  EXPECT_TRUE(s->isPlaying());
  seconds(0.1);
  EXPECT_FALSE(s->isPlaying());

  s->play();
  seconds(0.5);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  s->play();
  seconds(0.9);
  EXPECT_TRUE(s->isPlaying());  // play() starts over
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClip) {
  AudioSource* s = source();
  // A one-shot runs beside the source's own clip, and isPlaying() stays true while either of them
  // sounds.
  s->playOneShot(clip("largo"), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  s->play();
  seconds(1.1);
  EXPECT_TRUE(s->isPlaying());  // the clip has ended, the one-shot has not
  // 3.1 s in all, past the 3 s one-shot; a finished one-shot is dropped from the list.
  seconds(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->oneShots().empty());
  s->playOneShot(clip("largo"));
  // stop() ends one-shots as well as the clip.
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  // A null clip is ignored and starts nothing.
  s->playOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOnePlaying) {
  AudioSource* s = source("largo");
  s->play();
  s->setClip(clip("uno"));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->clip(), clip("uno"));
  s->setClip(clip("uno"));  // the same clip: nothing changes
  s->play();
  s->setClip(clip("uno"));
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, EnablingPlaysDisablingStops) {
  AudioSource* s = source();
  // Enabling an enabled component would change nothing, so it is switched off first to get a real
  // transition.
  s->setEnabled(false);
  s->setEnabled(true);  // playOnAwake: enabling plays
  EXPECT_TRUE(s->isPlaying());
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->playOnAwake = false;
  s->setEnabled(true);
  EXPECT_FALSE(s->isPlaying());

  s->play();
  s->gameObject().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->play();  // refused on an inactive object
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(t.log->contains("AudioSource.play on 'fuente'"));
  // Coming back to life does not resume the old sound, and playOnAwake was turned off above.
  s->gameObject().setActive(true);
  EXPECT_FALSE(s->isPlaying());

  GameObject* later = t.world.createGameObject("sin clip");
  EXPECT_FALSE(later->addComponent<AudioSource>()->isPlaying());  // no clip, nothing to play
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheSystem) {
  AudioSource* a = source();
  AudioSource* b = source();
  a->play();
  b->play();
  EXPECT_EQ(audio().sources().size(), 2u);
  t.world.destroy(&a->gameObject());
  // destroy() is given some frames to take effect before the system's list of sources is checked.
  seconds(0.1);
  ASSERT_EQ(audio().sources().size(), 1u);
  EXPECT_EQ(audio().sources()[0], b);
}

// The system steps only sources with a sound going: one that has been quiet for a while is
// stepped again from the moment any sound of it starts, and ends on time.
TEST_F(AudioSourceTest, AQuietSourceWakesHoweverItsSoundStarts) {
  struct Case {
    const char* how;
    double lasts;  // seconds it plays from then
  };
  // The 1 s clip is paused at 0.5, so "unpause" has only 0.5 s left; the one-shot uses the 3 s
  // clip.
  const Case cases[] = {{"play", 1}, {"one-shot", 3}, {"unpause", 0.5}, {"enable", 1}, {"play again", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    AudioSource* s = source();
    AudioSource* other = source("largo");  // something else sounding all along
    other->loop = true;
    other->play();
    const std::string how = c.how;
    if (how == "unpause") {
      s->play();
      seconds(0.5);
      s->pause();
    } else if (how == "enable") {
      s->setEnabled(false);
    } else if (how == "play again") {
      s->play();
      seconds(1.1);
    } else {
      s->stop();
    }
    // All the branches above leave the source silent, and this wait is longer than its clip, so
    // any time wrongly counted while quiet would show up below.
    seconds(2);  // quiet
    EXPECT_FALSE(s->isPlaying());
    if (how == "play" || how == "play again") s->play();
    else if (how == "one-shot") s->playOneShot(clip("largo"));
    else if (how == "unpause") s->unPause();
    else s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    seconds(c.lasts - 0.05);
    EXPECT_TRUE(s->isPlaying());
    if (how != "one-shot") {
      // After unpausing, the position is the 0.5 s already played plus 0.45 s.
      EXPECT_NEAR(s->time(), how == "unpause" ? 0.95 : c.lasts - 0.05, 0.02);
    }
    seconds(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    // Both go before the next case, so its system holds only its own two sources.
    t.world.destroy(&s->gameObject());
    t.world.destroy(&other->gameObject());
    seconds(0.1);
  }
}

TEST_F(AudioSourceTest, PausingTheWorldsAudioHoldsEverySource) {
  AudioSource* s = source();
  s->play();
  audio().setPaused(true);
  // Twice the clip's length: had time moved during the pause, the sound would be over by now.
  seconds(2);
  audio().setPaused(false);
  EXPECT_TRUE(s->isPlaying());
  seconds(1.05);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace rf
