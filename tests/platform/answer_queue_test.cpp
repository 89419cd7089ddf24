/*
 * Checks when AnswerQueue runs the callbacks handed to Post. A posted answer waits for a later
 * frame, even if it is posted from inside a frame or from another answer, and answers keep their
 * order. Delivery does not depend on game time, and it ends with the queue's life.
 */
#include "platform/answer_queue.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace {

using platform::AnswerQueue;

class AnswerQueueTest : public testing_support::EngineTest {};

TEST_F(AnswerQueueTest, AnswersComeOneFrameLaterInOrderNeverInsideTheCall) {
  AnswerQueue q;
  std::vector<std::string> got;
  q.Post([&] { got.push_back("a"); });
  q.Post([&] { got.push_back("b"); });
  EXPECT_TRUE(got.empty());
  Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(q.pending(), 0u);
}

TEST_F(AnswerQueueTest, AnAnswerPostedDuringAFrameWaitsForTheNextOne) {
  // Posted from a delayed call that runs inside frame 1: delivered in frame 2, not frame 1.
  AnswerQueue q;
  // -1 stands for "not yet", as no frame has that number.
  long deliveredAt = -1, postedAt = -1;
  engine().scheduler().Schedule(nullptr, "post", 0, 0, eng::TimeMode::Real, [&] {
    postedAt = eng::Time::frameCount();
    q.Post([&] { deliveredAt = eng::Time::frameCount(); });
  });
  Frames(1);
  EXPECT_EQ(deliveredAt, -1);
  Frames(1);
  EXPECT_EQ(deliveredAt, postedAt + 1);
}

TEST_F(AnswerQueueTest, AFollowUpRequestFromAnAnswerComesAFrameAfterIt) {
  AnswerQueue q;
  std::vector<long> frames;
  q.Post([&] {
    frames.push_back(eng::Time::frameCount());
    q.Post([&] { frames.push_back(eng::Time::frameCount()); });
  });
  // One frame more than the two answers need, so a repeated delivery would show as a third entry.
  Frames(3);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(AnswerQueueTest, AnswersKeepComingWhileGameTimeStandsStill) {
  AnswerQueue q;
  eng::Time::SetTimeScale(0);
  bool got = false;
  q.Post([&] { got = true; });
  Frames(1);
  EXPECT_TRUE(got);
}

TEST_F(AnswerQueueTest, ADestroyedQueueDropsWhatIsOnItsWay) {
  // Held by pointer so that it can be destroyed between the post and the frame that would have
  // delivered the answer.
  auto q = std::make_unique<AnswerQueue>();
  bool got = false;
  q->Post([&] { got = true; });
  q.reset();
  Frames(2);
  EXPECT_FALSE(got);
}

}  // namespace
