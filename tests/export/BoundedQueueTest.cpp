// The bounded hand-over between two threads: order, the bound (in items or bytes), the end and a
// failure.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "export/BoundedQueue.h"

namespace {

TEST(BoundedQueue, KeepsOrderWithinItsBoundAndGivesTheRestAfterClose) {
    TBoundedQueue<int> queue(3);
    std::atomic<int> taken{0}, mostAhead{0};
    std::vector<int> seen;
    std::thread consumer([&] {
        while (auto item = queue.Pop()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seen.push_back(*item);
            ++taken;
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(queue.Push(i));
        mostAhead = std::max(mostAhead.load(), i + 1 - taken.load());
    }
    queue.Close();
    consumer.join();
    std::vector<int> order(40);
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(seen, order);  // what was queued before Close is still taken
    EXPECT_LE(queue.HighWater(), 3u);
    EXPECT_LE(mostAhead.load(), 4);  // three waiting and one being taken
    EXPECT_FALSE(queue.Push(99));    // closed for good
}

TEST(BoundedQueue, AbandonDropsWhatWaitsAndWakesAWaitingProducer) {
    TBoundedQueue<int> queue(2);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_TRUE(queue.Push(2));
    std::atomic<bool> refused{false};
    std::thread producer([&] { refused = !queue.Push(3); });  // waits: the queue is full
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Abandon();
    producer.join();
    EXPECT_TRUE(refused.load());
    EXPECT_FALSE(queue.Pop().has_value());  // nothing left to take
}

TEST(BoundedQueue, WeighedInBytesHoldsAsManyAsFitAndOneLargeItemAlone) {
    // Items are their own weight in bytes; at most 10 items and 100 bytes.
    TBoundedQueue<int> queue(10, 100,
                             [](const int& bytes) { return static_cast<std::size_t>(bytes); });
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (const int bytes : {40, 40, 40, 500, 10}) {
            if (!queue.Push(bytes)) return;
            ++pushed;
        }
    });
    // Waits until the producer has pushed `count` items, then a little longer: it must stop there.
    const auto pushedSoFar = [&](int count) {
        for (int i = 0; i < 5000 && pushed.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return pushed.load();
    };
    EXPECT_EQ(pushedSoFar(2), 2);  // a third 40 would make 120 bytes
    EXPECT_EQ(queue.Pop(), 40);
    EXPECT_EQ(pushedSoFar(3), 3);
    EXPECT_EQ(queue.Pop(), 40);
    EXPECT_EQ(queue.Pop(), 40);
    EXPECT_EQ(pushedSoFar(4), 4);  // larger than the bound, it goes into the empty queue alone
    EXPECT_EQ(queue.Pop(), 500);
    producer.join();
    EXPECT_EQ(pushed.load(), 5);
    EXPECT_EQ(queue.Pop(), 10);
    EXPECT_EQ(queue.HighWater(), 2u);
    EXPECT_EQ(queue.ByteHighWater(), 500u);
}

}  // namespace
