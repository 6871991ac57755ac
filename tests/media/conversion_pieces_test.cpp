// The media layer's shared conversion pieces: the bounded queue's states, the sample FIFO's
// frames and the resampler's rebuild rule and flush.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "media/core/bounded_queue.h"
#include "media/core/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

using namespace std::chrono_literals;

// A capacity of four keeps both queues from filling here, so a refused push is down to the queue's
// state and not to a lack of room.
TEST(BoundedQueue, CloseDeliversWhatIsQueuedAbortDropsIt)
{
    BoundedQueue<int> closed(4);
    ASSERT_TRUE(closed.Push(1));
    ASSERT_TRUE(closed.Push(2));
    // After Close the two queued items still come out in order. The third Pop finds the queue
    // empty and returns nullopt at once instead of waiting for a producer.
    closed.Close();
    EXPECT_FALSE(closed.Push(3));
    EXPECT_EQ(closed.Pop(), 1);
    EXPECT_EQ(closed.Pop(), 2);
    EXPECT_EQ(closed.Pop(), std::nullopt);

    BoundedQueue<int> aborted(4);
    ASSERT_TRUE(aborted.Push(1));
    aborted.Abort();
    EXPECT_EQ(aborted.Pop(), std::nullopt);
    EXPECT_FALSE(aborted.Push(2));
    EXPECT_TRUE(aborted.IsAborted());
}

TEST(BoundedQueue, AFullQueueHoldsTheProducerUntilThereIsRoomOrItIsRefused)
{
    // With room for one item, the first Push fills the queue and the next one has to wait.
    BoundedQueue<int> queue(1);
    ASSERT_TRUE(queue.Push(1));
    // The explicit async policy forces a real thread. A deferred task would make wait_for answer
    // deferred, and the timeout check below would fail.
    auto second = std::async(std::launch::async, [&] { return queue.Push(2); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout) << "the producer waits while full";
    EXPECT_EQ(queue.Pop(), 1);
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(second.get());

    // Refused: the waiting producer is let go, what was queued is dropped, the consumer waits on.
    auto third = std::async(std::launch::async, [&] { return queue.Push(3); });
    // The queue is full again because it now holds the 2 that was let in after the first Pop.
    EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);
    queue.Refuse();
    ASSERT_EQ(third.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(third.get());
    // This Pop also shows that the queued 2 was dropped by Refuse: had it stayed, Pop would return
    // it at once and the wait would not time out.
    auto popped = std::async(std::launch::async, [&] { return queue.Pop(); });
    EXPECT_EQ(popped.wait_for(50ms), std::future_status::timeout) << "refusing is not the end";
    // Accept has to come before the next Push, as a refusing queue would turn the 4 away and leave
    // the consumer waiting.
    queue.Accept();
    ASSERT_TRUE(queue.Push(4));
    ASSERT_EQ(popped.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(popped.get(), 4);
}

TEST(BoundedQueue, WaitDoneWaitsForThePoppedItem)
{
    BoundedQueue<int> queue(2);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_EQ(queue.Pop(), 1);
    // Pop has emptied the queue, yet WaitDone still blocks, because an item counts as unfinished
    // until its consumer calls Done.
    auto waited = std::async(std::launch::async, [&] { queue.WaitDone(); });
    EXPECT_EQ(waited.wait_for(50ms), std::future_status::timeout) << "the item is still in hand";
    queue.Done();
    EXPECT_EQ(waited.wait_for(5s), std::future_status::ready);
}

namespace {

AVChannelLayout Stereo()
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, 2);
    return layout;
}

// The sample count is per channel. S16 data is interleaved in plane 0, so 4410 stereo samples fill
// 8820 values. Other formats get a buffer whose contents are left unset.
AVFramePtr Tone(int rate, int samples, AVSampleFormat format = AV_SAMPLE_FMT_S16, int channels = 2)
{
    AVFramePtr frame = MakeFrame();
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    frame->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;  // as some decoders give it
    frame->ch_layout.nb_channels = channels;
    // Format, sample count and channel layout must be set before this call, since FFmpeg works out
    // the buffer size from them.
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    // The values form a ramp between -1000 and 999: index 0 gives -1000, index 1 gives -963, and
    // index 55 wraps round to -965.
    for (int i = 0; i < samples * channels && format == AV_SAMPLE_FMT_S16; ++i)
        reinterpret_cast<int16_t*>(frame->data[0])[i] = int16_t((i * 37) % 2000 - 1000);
    return frame;
}

}  // namespace

TEST(SampleFifo, GivesEncoderSizedFramesAndAPaddedOrShortLastOne)
{
    struct Case {
        bool shortLast;
        int lastSamples;
    };
    for (Case c : {Case{false, 1152}, Case{true, 348}}) {
        SCOPED_TRACE(c.shortLast ? "short last frame" : "padded last frame");
        SampleFifo fifo;
        ASSERT_EQ(fifo.Open(AV_SAMPLE_FMT_U8, Stereo(), 44100, 1152), S_OK);
        // 2500 samples make two whole frames of 1152 and leave 196. The 152 written later bring
        // the rest to 348, still short of a frame.
        ASSERT_EQ(fifo.WriteSilence(2500), S_OK);
        AVFramePtr frame;
        int taken = 0;
        int whole = 0;
        for (;;) {
            // Without draining, a remainder shorter than a frame stays in the FIFO. Read still
            // succeeds and hands back an empty frame, which ends the loop.
            ASSERT_EQ(fifo.Read(false, c.shortLast, &frame, &taken), S_OK);
            if (!frame) break;
            EXPECT_EQ(frame->nb_samples, 1152);
            ++whole;
        }
        EXPECT_EQ(whole, 2);
        EXPECT_EQ(fifo.Size(), 196);
        ASSERT_EQ(fifo.WriteSilence(152), S_OK);
        ASSERT_EQ(fifo.Read(true, c.shortLast, &frame, &taken), S_OK);
        ASSERT_TRUE(frame);
        // taken counts the real samples, 348 in both cases, while nb_samples of the padded frame
        // is the full 1152.
        EXPECT_EQ(taken, 348);
        EXPECT_EQ(frame->nb_samples, c.lastSamples);
        // Unsigned 8-bit silence is the middle value, also in the padding.
        for (int i = 0; i < frame->nb_samples * 2; ++i) ASSERT_EQ(frame->data[0][i], 0x80) << "sample " << i;
        ASSERT_EQ(fifo.Read(true, c.shortLast, &frame, &taken), S_OK);
        EXPECT_FALSE(frame);
    }
}

TEST(Resampler, ReadsAnUnspecifiedLayoutAsTheDefaultAndFlushesWhatItHolds)
{
    Resampler resampler;
    AVChannelLayout stereo = Stereo();
    resampler.SetOutput(48000, stereo, AV_SAMPLE_FMT_FLTP);
    AVFramePtr in = Tone(44100, 4410);
    // Nothing has been prepared yet, so the first input counts as different.
    EXPECT_TRUE(resampler.Differs(in.get()));
    ASSERT_EQ(resampler.Prepare(in.get()), S_OK);

    // The same input described with its layout spelled out is the same input: no new context.
    AVFramePtr spelled = Tone(44100, 4410);
    av_channel_layout_default(&spelled->ch_layout, 2);
    EXPECT_FALSE(resampler.Differs(spelled.get()));
    AVFramePtr other = Tone(22050, 100);
    EXPECT_TRUE(resampler.Differs(other.get()));

    int64_t made = 0;
    // Ten frames of 4410 samples are 44100, exactly one second at the input rate.
    for (int i = 0; i < 10; ++i) {
        AVFramePtr out;
        ASSERT_EQ(resampler.Convert(in.get(), &out), S_OK);
        if (!out) continue;
        EXPECT_EQ(out->format, AV_SAMPLE_FMT_FLTP);
        EXPECT_EQ(out->sample_rate, 48000);
        made += out->nb_samples;
    }
    AVFramePtr tail;
    // A null input asks for the samples still held inside. They must be added to the total, or it
    // would fall short of 48000.
    ASSERT_EQ(resampler.Convert(nullptr, &tail), S_OK);
    if (tail) made += tail->nb_samples;
    // One second in, one second out: nothing the resampler held back is lost.
    EXPECT_NEAR(double(made), 48000.0, 2.0);
    // The same handle is passed again, so the flush must also clear the frame left in it by the
    // first one.
    ASSERT_EQ(resampler.Convert(nullptr, &tail), S_OK);
    EXPECT_FALSE(tail) << "a second flush has nothing left";
    av_channel_layout_uninit(&stereo);
}
