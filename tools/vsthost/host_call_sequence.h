// A seeded sequence of the calls a host makes on its GUI thread while
// several instances play: program changes from a preset list, the list
// itself read back, renames, chunks copied between instances, parameter
// edits from a generic control view, editors closed and opened again. The
// same seed, instance count and plug-in give the same sequence everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <string>

enum class HostCallKind {
    Program,       // effSetProgram, then the program and every parameter read back
    ListPrograms,  // effGetProgramNameIndexed over every program
    Rename,        // effSetProgramName of the current program, then read back
    CopyChunk,     // effGetChunk of one instance, effSetChunk of it into one (maybe the same)
    Parameter,     // setParameter, then the value and its display read back
    ToggleEditor,  // effEditClose if the editor is open, else effEditGetRect and effEditOpen
};

struct HostCall {
    HostCallKind kind = HostCallKind::Program;
    int instance = 0;  // the instance called, 0-based
    int source = 0;    // CopyChunk: the instance the chunk is taken from
    int32_t index = 0;  // the program or parameter
    float value = 0.0f;  // Parameter: the value set
    bool preset = false;  // CopyChunk: the current program's chunk rather than the bank's
};

class HostCallSequence {
public:
    HostCallSequence(uint32_t seed, int instances, int programs, int parameters);

    HostCall next();

private:
    // 0..count-1 from the generator's own output, which the standard fixes,
    // unlike the distributions.
    int draw(int count);

    std::mt19937 random_;
    int instances_;
    int programs_;
    int parameters_;
};

// One line naming the call, for traces: "instance 2 program 17".
std::string describe(const HostCall& call);
