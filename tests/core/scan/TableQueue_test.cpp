#include "engine/core/scan/TableQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/runtime/WorkGate.h"
#include "engine/si/tables/TableObject.h"

namespace orv {
namespace {

// A table that counts its releases.
class CountedTable final : public TableObject {
public:
    explicit CountedTable(std::atomic<int>& released) : released_(released) {}
    int release() override
    {
        ++released_;
        delete this;
        return 0;
    }
    std::unique_ptr<TableObject> clone() const override { return nullptr; }
    bool equals(const TableObject*) const override { return false; }

private:
    std::atomic<int>& released_;
};

void* labelOf(int n)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n));
}

// The tables that complete together go in in one step and come out in one step, in their order,
// each counted in the gate until the consumer has finished them all; a closed queue refuses and
// releases them; what a take finishes, the next take or done() finishes, however many it was.
TEST(TableQueue, TablesHandedOverTogetherAreTakenAndFinishedTogether)
{
    std::atomic<int> released{0};
    WorkGate gate;
    TableQueue queue;
    queue.setWorkGate(&gate);
    std::vector<TableDelivery> batch;
    for (int n = 1; n <= 3; ++n)
        batch.push_back({labelOf(n), nullptr, new CountedTable(released)});
    EXPECT_EQ(queue.deliverTables(batch), 0);
    EXPECT_EQ(queue.deliverTable(labelOf(4), nullptr, new CountedTable(released)), 0);
    EXPECT_EQ(gate.outstanding(), 4u);

    std::vector<TableQueue::Item> items;
    ASSERT_EQ(queue.take(items), 4u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(items[size_t(n - 1)].label, labelOf(n));
    EXPECT_EQ(gate.outstanding(), 4u) << "in hand until finished";
    for (const TableQueue::Item& item : items)
        item.table->release();
    queue.done();
    EXPECT_EQ(gate.outstanding(), 0u);
    EXPECT_EQ(queue.count(), 0);

    // A waiting consumer is woken by a batch and takes it whole.
    std::thread consumer([&] {
        std::vector<TableQueue::Item> taken;
        EXPECT_EQ(queue.take(taken), 2u);
        for (const TableQueue::Item& item : taken)
            item.table->release();
        queue.done();
    });
    std::vector<TableDelivery> two{{labelOf(5), nullptr, new CountedTable(released)},
                                   {labelOf(6), nullptr, new CountedTable(released)}};
    EXPECT_EQ(queue.deliverTables(two), 0);
    queue.waitIdle();
    consumer.join();
    EXPECT_EQ(gate.outstanding(), 0u);

    // Closed: refused and released, not counted.
    queue.close();
    std::vector<TableDelivery> refused{{labelOf(7), nullptr, new CountedTable(released)},
                                       {labelOf(8), nullptr, new CountedTable(released)}};
    EXPECT_EQ(queue.deliverTables(refused), 2);
    EXPECT_EQ(queue.deliverTable(labelOf(9), nullptr, new CountedTable(released)), -1);
    EXPECT_EQ(gate.outstanding(), 0u);
    EXPECT_EQ(queue.take(items), 0u);
    EXPECT_EQ(released.load(), 9);
}

}  // namespace
}  // namespace orv
