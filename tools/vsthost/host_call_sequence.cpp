/*
 * Turns a seed into a repeatable stream of host calls and names them for traces. next() picks a
 * kind by weight, then an instance and a source, then the details that kind needs, all through
 * draw() and its one generator. The order and number of draws are therefore part of the sequence:
 * adding or moving one changes what follows for the same seed.
 */
#include "host_call_sequence.h"

#include <algorithm>

namespace {

// How often each call comes, out of 100: program changes and the preset list
// the most, as a user auditioning presets makes them.
struct Weight {
    HostCallKind kind;
    int share;
};
// The shares must add up to 100, the range of the roll in next().
constexpr Weight kWeights[] = {
    {HostCallKind::Program, 30},   {HostCallKind::ListPrograms, 20}, {HostCallKind::Rename, 15},
    {HostCallKind::CopyChunk, 12}, {HostCallKind::Parameter, 15},    {HostCallKind::ToggleEditor, 8},
};

}  // namespace

HostCallSequence::HostCallSequence(uint32_t seed, int instances, int programs, int parameters)
    : random_(seed), instances_(std::max(instances, 1)), programs_(programs), parameters_(parameters) {}

int HostCallSequence::draw(int count) {
    // A count of 0 or 1 gives 0 without using up a random number, and the modulo below never
    // divides by zero.
    if (count <= 1) return 0;
    return static_cast<int>(random_() % static_cast<uint32_t>(count));
}

HostCall HostCallSequence::next() {
    HostCall call;
    int roll = draw(100);
    // Takes off one share after another: a roll of 55 loses 30, then 20, and the 5 left is below
    // 15, so the kind is Rename.
    for (const Weight& weight : kWeights) {
        call.kind = weight.kind;
        if (roll < weight.share) break;
        roll -= weight.share;
    }
    call.instance = draw(instances_);
    call.source = draw(instances_);
    switch (call.kind) {
        case HostCallKind::Program:
            call.index = draw(programs_);
            break;
        case HostCallKind::Parameter:
            call.index = draw(parameters_);
            // 1001 steps include both ends: 250 gives 0.25 and 1000 gives 1.
            call.value = static_cast<float>(draw(1001)) / 1000.0f;
            break;
        case HostCallKind::CopyChunk:
            call.preset = draw(2) == 1;
            break;
        default:
            break;
    }
    return call;
}

std::string describe(const HostCall& call) {
    // Instances count from 0 in the call but from 1 in the text.
    const std::string instance = "instance " + std::to_string(call.instance + 1) + " ";
    switch (call.kind) {
        case HostCallKind::Program:
            return instance + "program " + std::to_string(call.index);
        case HostCallKind::ListPrograms:
            return instance + "list programs";
        case HostCallKind::Rename:
            return instance + "rename";
        case HostCallKind::CopyChunk:
            return instance + (call.preset ? "preset" : "bank") + " chunk from instance " +
                   std::to_string(call.source + 1);
        case HostCallKind::Parameter:
            return instance + "parameter " + std::to_string(call.index) + " = " + std::to_string(call.value);
        case HostCallKind::ToggleEditor:
            return instance + "editor close or open";
    }
    return instance;
}
