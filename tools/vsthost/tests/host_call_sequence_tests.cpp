/*
 * Checks that generated host calls can be repeated from a seed and stay within the limits passed
 * at construction. One test compares the described text of the first calls from separate
 * sequences. The other draws 2000 calls per configuration, checking ranges on each call and
 * judging coverage once the loop has filled its sets.
 */
#include "host_call_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> firstCalls(uint32_t seed, int count) {
    HostCallSequence sequence(seed, 2, 128, 200);
    std::vector<std::string> calls;
    for (int i = 0; i < count; ++i) calls.push_back(describe(sequence.next()));
    return calls;
}

TEST(HostCallSequence, TheSameSeedGivesTheSameCallsAndAnotherSeedOthers) {
    EXPECT_EQ(firstCalls(7, 200), firstCalls(7, 200));
    EXPECT_NE(firstCalls(7, 200), firstCalls(8, 200));
}

TEST(HostCallSequence, CallsEveryKindOnEveryInstanceWithIndicesInRange) {
    struct Case {
        int instances;
        int programs;
        int parameters;
    };
    for (const Case c : {Case{2, 128, 200}, Case{3, 1, 1}, Case{1, 0, 0}}) {
        HostCallSequence sequence(1, c.instances, c.programs, c.parameters);
        std::set<int> kinds, instances, sources;
        for (int i = 0; i < 2000; ++i) {
            const HostCall call = sequence.next();
            kinds.insert(static_cast<int>(call.kind));
            instances.insert(call.instance);
            sources.insert(call.source);
            ASSERT_GE(call.index, 0);
            if (call.kind == HostCallKind::Program) {
                // With a count of zero the bound becomes 1, so the {1, 0, 0} case accepts index 0
                // and nothing else.
                ASSERT_LT(call.index, std::max(c.programs, 1));
            }
            if (call.kind == HostCallKind::Parameter) {
                ASSERT_LT(call.index, std::max(c.parameters, 1));
                ASSERT_GE(call.value, 0.0f);
                ASSERT_LE(call.value, 1.0f);
            }
        }
        EXPECT_EQ(kinds.size(), 6u) << c.instances;
        EXPECT_EQ(instances.size(), static_cast<size_t>(c.instances));
        EXPECT_EQ(sources.size(), static_cast<size_t>(c.instances));
        // The set is sorted, so its last element is the highest instance drawn, which is 1 for two
        // instances.
        EXPECT_EQ(*instances.rbegin(), c.instances - 1);
    }
}

}  // namespace
