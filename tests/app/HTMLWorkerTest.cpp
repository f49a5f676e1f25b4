// The worker's total of its consumers' progress, as the view shows it.

#include <gtest/gtest.h>

#include <vector>

#include "app/HTMLWorker.h"

namespace {

// Stand-ins for consumers: only their addresses matter, as long as they are not null.
Consumer* Alive(int n)
{
    // Valid n is 0 to 7. Each index gives a distinct address that lasts for the whole run, but
    // nothing may read through it, because no Consumer lives there.
    static char consumers[8];
    return reinterpret_cast<Consumer*>(&consumers[n]);
}

TEST(HTMLWorkerTotals, FoldsEveryConsumerIntoOneProgress)
{
    struct Case {
        const char* name;
        std::vector<ConsumerInfo> records;
        // While this is false, the result is the document record's own figures: the first row
        // expects 300 of 1000 and leaves out the second record's 5 of 10. Once true, the records
        // are summed.
        bool docComplete;
        // True holds the status at loading images even when the records are complete, as in the
        // row expecting 100 of 100.
        bool connections;
        WorkerTotals expected;
    } cases[] = {
        {"text still loading shows the parser's own progress",
            {{Alive(0), kStoreDownloading, 300, 1000}, {Alive(1), kStoreDownloading, 5, 10}}, false, false,
            {kStoreLoadingText, 300, 1000}},
        {"all finished", {{Alive(0), kStoreComplete, 1000, 1000}, {Alive(1), kStoreComplete, 10, 10}}, true, false,
            {kStoreComplete, 1010, 1010}},
        {"an image still loading", {{Alive(0), kStoreComplete, 1000, 1000}, {Alive(1), kStoreDownloading, 4, 10}},
            true, false, {kStoreLoadingImages, 1004, 1010}},
        {"an image reporting more than its size counts only its size",
            {{Alive(1), kStoreDownloading, 40, 10}, {Alive(2), kStoreDownloading, 2, 10}}, true, false,
            {kStoreLoadingImages, 12, 20}},
        {"failed consumers count what they read, not their size",
            {{Alive(0), kStoreComplete, 1000, 1000}, {Alive(1), kStoreFailed, 3, 50}, {Alive(2), kStoreAborted, 2, 50},
                {Alive(3), kStoreDownloading, 1, 8}},
            true, false, {kStoreLoadingImages, 1006, 1013}},
        {"a consumer that quit no longer holds the page open",
            {{Alive(0), kStoreComplete, 100, 100}, {nullptr, kStoreDownloading, 3, 50}}, true, false,
            {kStoreComplete, 103, 103}},
        {"an image of unknown size makes the total unknown",
            {{Alive(0), kStoreComplete, 100, 100}, {Alive(1), kStoreDownloading, 5, 0}}, true, false,
            {kStoreLoadingImages, 105, 0}},
        {"images from the cache while transfers remain", {{Alive(0), kStoreComplete, 100, 100}}, true, true,
            {kStoreLoadingImages, 100, 100}},
        {"no consumer yet", {}, false, false, {kStoreLoadingText, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list takes pointers into c.records, so the loop binds by reference; the address of a
        // loop copy would dangle.
        ZList records;
        for (ConsumerInfo& info : c.records)
            records.AddItem(&info);
        // The first record of a row stands for the document. A row without records passes null,
        // since indexing an empty vector is undefined.
        const ConsumerInfo* docRecord = c.records.empty() ? nullptr : &c.records[0];
        WorkerTotals totals = SumConsumerTotals(records, c.docComplete, docRecord, c.connections);
        EXPECT_EQ(c.expected.status, totals.status);
        EXPECT_EQ(c.expected.done, totals.done);
        EXPECT_EQ(c.expected.of, totals.of);
    }
}

}  // namespace
