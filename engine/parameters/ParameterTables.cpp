/*
 * Defines the engine's fixed lists of parameters and attributes and finds the index of a row from
 * its name or its record's address. The rows sit in constexpr arrays private to this unit; tables
 * of pointers to them are worked out by the compiler and published as references to arrays. The
 * arpeggiator's table points at the very records of the main table, which is what lets
 * parameterIndexOf turn its entries back into main indices. A row's position is its index, so
 * inserting or moving a row renumbers the ones after it. Only the arpeggiator's index list is
 * built at run time.
 */
#include "parameters/ParameterTables.h"

#include <cstring>

namespace tulvo
{

namespace
{

// clang-format off
constexpr ParameterDescriptor parameterRecords[kNumParameterDescriptors] = {
    // kind, name, long name, min, max, (two legacy words), default
    /*   0 */ { 2, "Mode", "Mode", 0, 5, 255, 2, 0 },
    /*   1 */ { 2, "Portamento", "Portamento Time", 0, 127, 255, 2, 0 },
    /*   2 */ { 2, "Transpose", "Transpose", 0, 127, 255, 2, 64 },
    /*   3 */ { 2, "Global Finetune", "Global Finetune", 0, 100, 255, 2, 50 },
    /*   4 */ { 2, "Waveform 1", "Waveform 1", 0, 6, 255, 2, 0 },
    /*   5 */ { 2, "Waveform 2", "Waveform 2", 0, 6, 255, 2, 0 },
    /*   6 */ { 2, "Waveform 3", "Waveform 3", 0, 6, 255, 2, 0 },
    /*   7 */ { 2, "Combine", "Waveform 1 & 2 combine mode", 0, 28, 255, 2, 0 },
    /*   8 */ { 2, "Combine 2", "Waveform (1 & 2) & 3 combine mode", 0, 28, 255, 2, 0 },
    /*   9 */ { 2, "Phase", "Waveform 1 & 2 phase/detune", 0, 127, 255, 2, 64 },
    /*  10 */ { 2, "Semitones", "Waveform 2 detune (semitones)", 0, 127, 255, 2, 64 },
    /*  11 */ { 2, "Finetune", "Waveform 2 detune (cents)", 0, 100, 255, 2, 50 },
    /*  12 */ { 2, "Level", "Waveform 2 level", 0, 127, 255, 2, 127 },
    /*  13 */ { 2, "W3 Semitones", "Waveform 3 detune (semitones)", 0, 127, 255, 2, 64 },
    /*  14 */ { 2, "W3 Finetune", "Waveform 3 detune (cents)", 0, 100, 255, 2, 50 },
    /*  15 */ { 2, "W3 Level", "Waveform 3 level", 0, 127, 255, 2, 127 },
    /*  16 */ { 2, "W3 Keytrack", "Waveform 3 keyboard tracking", 0, 1, 255, 2, 1 },
    /*  17 */ { 2, "Attack", "Volume Envelope Attack", 0, 127, 255, 2, 0 },
    /*  18 */ { 2, "Decay", "Volume Envelope Decay", 0, 127, 255, 2, 8 },
    /*  19 */ { 2, "Sustain", "Volume Envelope Sustain", 0, 127, 255, 2, 127 },
    /*  20 */ { 2, "Release", "Volume Envelope Release", 0, 127, 255, 2, 28 },
    /*  21 */ { 2, "Filter Type", "Filter type", 0, 13, 255, 2, 0 },
    /*  22 */ { 2, "Cutoff", "Filter Cutoff", 0, 127, 255, 2, 127 },
    /*  23 */ { 2, "Resonance", "Filter Resonance", 0, 127, 255, 2, 0 },
    /*  24 */ { 2, "Drive", "Filter Drive", 0, 127, 255, 2, 64 },
    /*  25 */ { 2, "Shape", "Filter Shape", 0, 9, 255, 2, 0 },
    /*  26 */ { 2, "Kbd. Track", "Filter Keyboard Track", 0, 127, 255, 2, 0 },
    /*  27 */ { 2, "Filter EnvMod", "Filter Envelope Modulation", 0, 127, 255, 2, 64 },
    /*  28 */ { 2, "Filter Attack", "Filter Envelope Attack", 0, 127, 255, 2, 0 },
    /*  29 */ { 2, "Filter Decay", "Filter Envelope Decay", 0, 127, 255, 2, 64 },
    /*  30 */ { 2, "Filter Sustain", "Filter Envelope Sustain", 0, 127, 255, 2, 0 },
    /*  31 */ { 2, "Filter Release", "Filter Envelope Release", 0, 127, 255, 2, 64 },
    /*  32 */ { 2, "F LFO Delay", "Filter LFO Delay", 0, 127, 255, 2, 0 },
    /*  33 */ { 2, "F LFO Freq", "Filter LFO Frequency", 0, 127, 255, 2, 81 },
    /*  34 */ { 2, "F LFO Depth", "Filter LFO Depth", 0, 127, 255, 2, 64 },
    /*  35 */ { 2, "F LFO Waveform", "Filter LFO Waveform", 0, 11, 255, 2, 0 },
    /*  36 */ { 2, "F LFO Mode", "Filter LFO Mode", 0, 11, 255, 2, 0 },
    /*  37 */ { 2, "F LFO Smooth", "Filter LFO Smooth", 0, 127, 255, 2, 0 },
    /*  38 */ { 2, "VibDelay", "Vibrato LFO Delay", 0, 127, 255, 2, 86 },
    /*  39 */ { 2, "VibFreq", "Vibrato LFO Frequency", 0, 127, 255, 2, 81 },
    /*  40 */ { 2, "VibDepth", "Vibrato LFO Depth", 0, 127, 255, 2, 0 },
    /*  41 */ { 2, "VibMode", "Vibrato LFO Mode", 0, 11, 255, 2, 0 },
    /*  42 */ { 2, "M Attack", "Modulation Envelope Attack", 0, 127, 255, 2, 0 },
    /*  43 */ { 2, "M Decay", "Modulation Envelope Decay", 0, 127, 255, 2, 64 },
    /*  44 */ { 2, "M Sustain", "Modulation Envelope Sustain", 0, 127, 255, 2, 0 },
    /*  45 */ { 2, "M Release", "Modulation Envelope Release", 0, 127, 255, 2, 64 },
    /*  46 */ { 2, "M Env -> Phase", "Modulation Envelope to Phase", 0, 127, 255, 2, 64 },
    /*  47 */ { 2, "M Env -> Osc 2", "Modulation Envelope to osc2 pitch", 0, 127, 255, 2, 64 },
    /*  48 */ { 2, "M LFO Delay", "Modulation LFO Delay", 0, 127, 255, 2, 0 },
    /*  49 */ { 2, "M LFO Freq", "Modulation LFO Frequency", 0, 127, 255, 2, 81 },
    /*  50 */ { 2, "M LFO Decay", "Modulation LFO Decay", 0, 127, 255, 2, 127 },
    /*  51 */ { 2, "M LFO Waveform", "Modulation LFO Waveform", 0, 11, 255, 2, 0 },
    /*  52 */ { 2, "M LFO Mode", "Modulation LFO Mode", 0, 11, 255, 2, 0 },
    /*  53 */ { 2, "M LFO Smooth", "Modulation LFO Smooth", 0, 127, 255, 2, 0 },
    /*  54 */ { 2, "M LFO -> Phase", "Modulation LFO to Phase", 0, 127, 255, 2, 64 },
    /*  55 */ { 2, "M LFO -> Osc 2", "Modulation LFO to osc 2 pitch", 0, 127, 255, 2, 64 },
    /*  56 */ { 2, "Master", "Master Volume", 0, 127, 255, 2, 64 },
    /*  57 */ { 2, "Limit Release", "Limit Release", 0, 127, 255, 2, 80 },
    /*  58 */ { 2, "Delay Mix", "Delay Mix", 0, 127, 255, 2, 80 },
    /*  59 */ { 2, "Delay Left", "Delay Left", 0, 127, 255, 2, 80 },
    /*  60 */ { 2, "Delay Right", "Delay Right", 0, 127, 255, 2, 80 },
    /*  61 */ { 2, "Delay Feedback", "Delay Feedback", 0, 127, 255, 2, 80 },
    /*  62 */ { 2, "Delay Sync", "Delay Sync", 0, 1, 255, 2, 0 },
    /*  63 */ { 2, "Delay Cross", "Delay Cross", 0, 1, 255, 2, 0 },
    /*  64 */ { 2, "A Enabled", "Arpeggiator enabled", 0, 1, 255, 2, 0 },
    /*  65 */ { 2, "A Steps", "Number of steps", 1, 32, 255, 2, 16 },
    /*  66 */ { 2, "A Mode", "Mode", 0, 9, 255, 2, 0 },
    /*  67 */ { 2, "A Octaves", "Octaves", 1, 4, 255, 2, 1 },
    /*  68 */ { 2, "A Trigger", "Trigger", 0, 2, 255, 2, 1 },
    /*  69 */ { 2, "A Clock", "Clock", 0, 12, 255, 2, 7 },
    /*  70 */ { 2, "A Length", "Note length", 0, 127, 255, 2, 127 },
    /*  71 */ { 2, "A Swing", "Swing", 0, 200, 255, 2, 100 },
    /*  72 */ { 2, "A Vel Mix", "Velocity Mix", 0, 100, 255, 2, 0 },
    /*  73 */ { 2, "A V00", "V00", 0, 127, 255, 2, 100 },
    /*  74 */ { 2, "A V01", "V01", 0, 128, 255, 2, 0 },
    /*  75 */ { 2, "A V02", "V02", 0, 128, 255, 2, 80 },
    /*  76 */ { 2, "A V03", "V03", 0, 128, 255, 2, 0 },
    /*  77 */ { 2, "A V04", "V04", 0, 128, 255, 2, 60 },
    /*  78 */ { 2, "A V05", "V05", 0, 128, 255, 2, 0 },
    /*  79 */ { 2, "A V06", "V06", 0, 128, 255, 2, 40 },
    /*  80 */ { 2, "A V07", "V07", 0, 128, 255, 2, 0 },
    /*  81 */ { 2, "A V08", "V08", 0, 128, 255, 2, 0 },
    /*  82 */ { 2, "A V09", "V09", 0, 128, 255, 2, 0 },
    /*  83 */ { 2, "A V10", "V10", 0, 128, 255, 2, 0 },
    /*  84 */ { 2, "A V11", "V11", 0, 128, 255, 2, 0 },
    /*  85 */ { 2, "A V12", "V12", 0, 128, 255, 2, 0 },
    /*  86 */ { 2, "A V13", "V13", 0, 128, 255, 2, 0 },
    /*  87 */ { 2, "A V14", "V14", 0, 128, 255, 2, 0 },
    /*  88 */ { 2, "A V15", "V15", 0, 128, 255, 2, 0 },
    /*  89 */ { 2, "A V16", "V16", 0, 128, 255, 2, 0 },
    /*  90 */ { 2, "A V17", "V17", 0, 128, 255, 2, 0 },
    /*  91 */ { 2, "A V18", "V18", 0, 128, 255, 2, 0 },
    /*  92 */ { 2, "A V19", "V19", 0, 128, 255, 2, 0 },
    /*  93 */ { 2, "A V20", "V20", 0, 128, 255, 2, 0 },
    /*  94 */ { 2, "A V21", "V21", 0, 128, 255, 2, 0 },
    /*  95 */ { 2, "A V22", "V22", 0, 128, 255, 2, 0 },
    /*  96 */ { 2, "A V23", "V23", 0, 128, 255, 2, 0 },
    /*  97 */ { 2, "A V24", "V24", 0, 128, 255, 2, 0 },
    /*  98 */ { 2, "A V25", "V25", 0, 128, 255, 2, 0 },
    /*  99 */ { 2, "A V26", "V26", 0, 128, 255, 2, 0 },
    /* 100 */ { 2, "A V27", "V27", 0, 128, 255, 2, 0 },
    /* 101 */ { 2, "A V28", "V28", 0, 128, 255, 2, 0 },
    /* 102 */ { 2, "A V29", "V29", 0, 128, 255, 2, 0 },
    /* 103 */ { 2, "A V30", "V30", 0, 128, 255, 2, 0 },
    /* 104 */ { 2, "A V31", "V31", 0, 128, 255, 2, 0 },
    /* 105 */ { 2, "MIDI Solo", "MIDI Solo", 0, 1, 255, 2, 0 },
    /* 106 */ { 2, "Chorus Mix", "Chorus Mix", 0, 127, 255, 2, 119 },
    /* 107 */ { 2, "Chorus Frequency", "Chorus Frequency", 0, 127, 255, 2, 35 },
    /* 108 */ { 2, "Chorus Depth", "Chorus Depth", 0, 127, 255, 2, 90 },
    /* 109 */ { 2, "Limit Look Ahead", "Limit Look Ahead", 0, 127, 255, 2, 127 },
    /* 110 */ { 2, "Limit Release Shape", "Limit Shape", 0, 1, 255, 2, 0 },
    /* 111 */ { 2, "Filter Type 2", "Filter type", 0, 13, 255, 2, 0 },
    /* 112 */ { 2, "Cutoff 2", "Filter Cutoff", 0, 127, 255, 2, 127 },
    /* 113 */ { 2, "Resonance 2", "Filter Resonance", 0, 127, 255, 2, 0 },
    /* 114 */ { 2, "Drive 2", "Filter Drive", 0, 127, 255, 2, 64 },
    /* 115 */ { 2, "Shape 2", "Filter Shape", 0, 9, 255, 2, 0 },
    /* 116 */ { 2, "Kbd. Track 2", "Filter Keyboard Track", 0, 127, 255, 2, 0 },
    /* 117 */ { 2, "Filter EnvMod 2", "Filter Envelope Modulation", 0, 127, 255, 2, 64 },
    /* 118 */ { 2, "Filter Attack 2", "Filter Envelope Attack", 0, 127, 255, 2, 0 },
    /* 119 */ { 2, "Filter Decay 2", "Filter Envelope Decay", 0, 127, 255, 2, 64 },
    /* 120 */ { 2, "Filter Sustain 2", "Filter Envelope Sustain", 0, 127, 255, 2, 0 },
    /* 121 */ { 2, "Filter Release 2", "Filter Envelope Release", 0, 127, 255, 2, 64 },
    /* 122 */ { 2, "F2 LFO Delay", "Filter LFO Delay", 0, 127, 255, 2, 0 },
    /* 123 */ { 2, "F2 LFO Freq", "Filter LFO Frequency", 0, 127, 255, 2, 81 },
    /* 124 */ { 2, "F2 LFO Depth", "Filter LFO Depth", 0, 127, 255, 2, 64 },
    /* 125 */ { 2, "F2 LFO Waveform", "Filter LFO Waveform", 0, 11, 255, 2, 0 },
    /* 126 */ { 2, "F2 LFO Mode", "Filter LFO Mode", 0, 11, 255, 2, 0 },
    /* 127 */ { 2, "F2 LFO Smooth", "Filter LFO Smooth", 0, 127, 255, 2, 0 },
    /* 128 */ { 2, "A M1 00", "M1 00", 0, 127, 255, 2, 0 },
    /* 129 */ { 2, "A M1 01", "M1 01", 0, 127, 255, 2, 0 },
    /* 130 */ { 2, "A M1 02", "M1 02", 0, 127, 255, 2, 0 },
    /* 131 */ { 2, "A M1 03", "M1 03", 0, 127, 255, 2, 0 },
    /* 132 */ { 2, "A M1 04", "M1 04", 0, 127, 255, 2, 0 },
    /* 133 */ { 2, "A M1 05", "M1 05", 0, 127, 255, 2, 0 },
    /* 134 */ { 2, "A M1 06", "M1 06", 0, 127, 255, 2, 0 },
    /* 135 */ { 2, "A M1 07", "M1 07", 0, 127, 255, 2, 0 },
    /* 136 */ { 2, "A M1 08", "M1 08", 0, 127, 255, 2, 0 },
    /* 137 */ { 2, "A M1 09", "M1 09", 0, 127, 255, 2, 0 },
    /* 138 */ { 2, "A M1 10", "M1 10", 0, 127, 255, 2, 0 },
    /* 139 */ { 2, "A M1 11", "M1 11", 0, 127, 255, 2, 0 },
    /* 140 */ { 2, "A M1 12", "M1 12", 0, 127, 255, 2, 0 },
    /* 141 */ { 2, "A M1 13", "M1 13", 0, 127, 255, 2, 0 },
    /* 142 */ { 2, "A M1 14", "M1 14", 0, 127, 255, 2, 0 },
    /* 143 */ { 2, "A M1 15", "M1 15", 0, 127, 255, 2, 0 },
    /* 144 */ { 2, "A M1 16", "M1 16", 0, 127, 255, 2, 0 },
    /* 145 */ { 2, "A M1 17", "M1 17", 0, 127, 255, 2, 0 },
    /* 146 */ { 2, "A M1 18", "M1 18", 0, 127, 255, 2, 0 },
    /* 147 */ { 2, "A M1 19", "M1 19", 0, 127, 255, 2, 0 },
    /* 148 */ { 2, "A M1 20", "M1 20", 0, 127, 255, 2, 0 },
    /* 149 */ { 2, "A M1 21", "M1 21", 0, 127, 255, 2, 0 },
    /* 150 */ { 2, "A M1 22", "M1 22", 0, 127, 255, 2, 0 },
    /* 151 */ { 2, "A M1 23", "M1 23", 0, 127, 255, 2, 0 },
    /* 152 */ { 2, "A M1 24", "M1 24", 0, 127, 255, 2, 0 },
    /* 153 */ { 2, "A M1 25", "M1 25", 0, 127, 255, 2, 0 },
    /* 154 */ { 2, "A M1 26", "M1 26", 0, 127, 255, 2, 0 },
    /* 155 */ { 2, "A M1 27", "M1 27", 0, 127, 255, 2, 0 },
    /* 156 */ { 2, "A M1 28", "M1 28", 0, 127, 255, 2, 0 },
    /* 157 */ { 2, "A M1 29", "M1 29", 0, 127, 255, 2, 0 },
    /* 158 */ { 2, "A M1 30", "M1 30", 0, 127, 255, 2, 0 },
    /* 159 */ { 2, "A M1 31", "M1 31", 0, 127, 255, 2, 0 },
    /* 160 */ { 2, "A M2 00", "M2 00", 0, 127, 255, 2, 0 },
    /* 161 */ { 2, "A M2 01", "M2 01", 0, 127, 255, 2, 0 },
    /* 162 */ { 2, "A M2 02", "M2 02", 0, 127, 255, 2, 0 },
    /* 163 */ { 2, "A M2 03", "M2 03", 0, 127, 255, 2, 0 },
    /* 164 */ { 2, "A M2 04", "M2 04", 0, 127, 255, 2, 0 },
    /* 165 */ { 2, "A M2 05", "M2 05", 0, 127, 255, 2, 0 },
    /* 166 */ { 2, "A M2 06", "M2 06", 0, 127, 255, 2, 0 },
    /* 167 */ { 2, "A M2 07", "M2 07", 0, 127, 255, 2, 0 },
    /* 168 */ { 2, "A M2 08", "M2 08", 0, 127, 255, 2, 0 },
    /* 169 */ { 2, "A M2 09", "M2 09", 0, 127, 255, 2, 0 },
    /* 170 */ { 2, "A M2 10", "M2 10", 0, 127, 255, 2, 0 },
    /* 171 */ { 2, "A M2 11", "M2 11", 0, 127, 255, 2, 0 },
    /* 172 */ { 2, "A M2 12", "M2 12", 0, 127, 255, 2, 0 },
    /* 173 */ { 2, "A M2 13", "M2 13", 0, 127, 255, 2, 0 },
    /* 174 */ { 2, "A M2 14", "M2 14", 0, 127, 255, 2, 0 },
    /* 175 */ { 2, "A M2 15", "M2 15", 0, 127, 255, 2, 0 },
    /* 176 */ { 2, "A M2 16", "M2 16", 0, 127, 255, 2, 0 },
    /* 177 */ { 2, "A M2 17", "M2 17", 0, 127, 255, 2, 0 },
    /* 178 */ { 2, "A M2 18", "M2 18", 0, 127, 255, 2, 0 },
    /* 179 */ { 2, "A M2 19", "M2 19", 0, 127, 255, 2, 0 },
    /* 180 */ { 2, "A M2 20", "M2 20", 0, 127, 255, 2, 0 },
    /* 181 */ { 2, "A M2 21", "M2 21", 0, 127, 255, 2, 0 },
    /* 182 */ { 2, "A M2 22", "M2 22", 0, 127, 255, 2, 0 },
    /* 183 */ { 2, "A M2 23", "M2 23", 0, 127, 255, 2, 0 },
    /* 184 */ { 2, "A M2 24", "M2 24", 0, 127, 255, 2, 0 },
    /* 185 */ { 2, "A M2 25", "M2 25", 0, 127, 255, 2, 0 },
    /* 186 */ { 2, "A M2 26", "M2 26", 0, 127, 255, 2, 0 },
    /* 187 */ { 2, "A M2 27", "M2 27", 0, 127, 255, 2, 0 },
    /* 188 */ { 2, "A M2 28", "M2 28", 0, 127, 255, 2, 0 },
    /* 189 */ { 2, "A M2 29", "M2 29", 0, 127, 255, 2, 0 },
    /* 190 */ { 2, "A M2 30", "M2 30", 0, 127, 255, 2, 0 },
    /* 191 */ { 2, "A M2 31", "M2 31", 0, 127, 255, 2, 0 },
    /* 192 */ { 2, "Filter Alt", "Filter Alt", 0, 1, 255, 2, 0 },
    /* 193 */ { 2, "Filter Alt 2", "Filter Alt 2", 0, 1, 255, 2, 0 },
    /* 194 */ { 2, "F LFO Fade-in", "F LFO Fade-in", 0, 1, 255, 2, 0 },
    /* 195 */ { 2, "F2 LFO Fade-in", "F2 LFO Fade-in", 0, 1, 255, 2, 0 },
    /* 196 */ { 2, "M LFO Fade-in", "M LFO Fade-in", 0, 1, 255, 2, 0 },
    /* 197 */ { 2, "Distortion Mix", "Distortion Mix", 0, 127, 255, 2, 127 },
    /* 198 */ { 2, "Distortion Amount", "Distortion Amount", 0, 127, 255, 2, 20 },
    /* 199 */ { 2, "Distortion Tone", "Distortion Tone", 0, 127, 255, 2, 64 },
    /* 200 */ { 2, "Distortion Type", "Distortion Type", 0, 8, 255, 2, 0 },
    /* 201 */ { 2, "Portamento Mode", "Portamento Mode", 0, 4, 255, 2, 0 },
    /* 202 */ { 2, "Tuning C", "Tuning C", 0, 100, 255, 2, 50 },
    /* 203 */ { 2, "Tuning C#", "Tuning C#", 0, 100, 255, 2, 50 },
    /* 204 */ { 2, "Tuning D", "Tuning D", 0, 100, 255, 2, 50 },
    /* 205 */ { 2, "Tuning D#", "Tuning D#", 0, 100, 255, 2, 50 },
    /* 206 */ { 2, "Tuning E", "Tuning E", 0, 100, 255, 2, 50 },
    /* 207 */ { 2, "Tuning F", "Tuning F", 0, 100, 255, 2, 50 },
    /* 208 */ { 2, "Tuning F#", "Tuning F#", 0, 100, 255, 2, 50 },
    /* 209 */ { 2, "Tuning G", "Tuning G", 0, 100, 255, 2, 50 },
    /* 210 */ { 2, "Tuning G#", "Tuning G#", 0, 100, 255, 2, 50 },
    /* 211 */ { 2, "Tuning A", "Tuning A", 0, 100, 255, 2, 50 },
    /* 212 */ { 2, "Tuning A#", "Tuning A#", 0, 100, 255, 2, 50 },
    /* 213 */ { 2, "Tuning B", "Tuning B", 0, 100, 255, 2, 50 },
    /* 214 */ { 2, "A Glide 00", "Glide 00", 0, 1, 255, 2, 0 },
    /* 215 */ { 2, "A Glide 01", "Glide 01", 0, 1, 255, 2, 0 },
    /* 216 */ { 2, "A Glide 02", "Glide 02", 0, 1, 255, 2, 0 },
    /* 217 */ { 2, "A Glide 03", "Glide 03", 0, 1, 255, 2, 0 },
    /* 218 */ { 2, "A Glide 04", "Glide 04", 0, 1, 255, 2, 0 },
    /* 219 */ { 2, "A Glide 05", "Glide 05", 0, 1, 255, 2, 0 },
    /* 220 */ { 2, "A Glide 06", "Glide 06", 0, 1, 255, 2, 0 },
    /* 221 */ { 2, "A Glide 07", "Glide 07", 0, 1, 255, 2, 0 },
    /* 222 */ { 2, "A Glide 08", "Glide 08", 0, 1, 255, 2, 0 },
    /* 223 */ { 2, "A Glide 09", "Glide 09", 0, 1, 255, 2, 0 },
    /* 224 */ { 2, "A Glide 10", "Glide 10", 0, 1, 255, 2, 0 },
    /* 225 */ { 2, "A Glide 11", "Glide 11", 0, 1, 255, 2, 0 },
    /* 226 */ { 2, "A Glide 12", "Glide 12", 0, 1, 255, 2, 0 },
    /* 227 */ { 2, "A Glide 13", "Glide 13", 0, 1, 255, 2, 0 },
    /* 228 */ { 2, "A Glide 14", "Glide 14", 0, 1, 255, 2, 0 },
    /* 229 */ { 2, "A Glide 15", "Glide 15", 0, 1, 255, 2, 0 },
    /* 230 */ { 2, "A Glide 16", "Glide 16", 0, 1, 255, 2, 0 },
    /* 231 */ { 2, "A Glide 17", "Glide 17", 0, 1, 255, 2, 0 },
    /* 232 */ { 2, "A Glide 18", "Glide 18", 0, 1, 255, 2, 0 },
    /* 233 */ { 2, "A Glide 19", "Glide 19", 0, 1, 255, 2, 0 },
    /* 234 */ { 2, "A Glide 20", "Glide 20", 0, 1, 255, 2, 0 },
    /* 235 */ { 2, "A Glide 21", "Glide 21", 0, 1, 255, 2, 0 },
    /* 236 */ { 2, "A Glide 22", "Glide 22", 0, 1, 255, 2, 0 },
    /* 237 */ { 2, "A Glide 23", "Glide 23", 0, 1, 255, 2, 0 },
    /* 238 */ { 2, "A Glide 24", "Glide 24", 0, 1, 255, 2, 0 },
    /* 239 */ { 2, "A Glide 25", "Glide 25", 0, 1, 255, 2, 0 },
    /* 240 */ { 2, "A Glide 26", "Glide 26", 0, 1, 255, 2, 0 },
    /* 241 */ { 2, "A Glide 27", "Glide 27", 0, 1, 255, 2, 0 },
    /* 242 */ { 2, "A Glide 28", "Glide 28", 0, 1, 255, 2, 0 },
    /* 243 */ { 2, "A Glide 29", "Glide 29", 0, 1, 255, 2, 0 },
    /* 244 */ { 2, "A Glide 30", "Glide 30", 0, 1, 255, 2, 0 },
    /* 245 */ { 2, "A Glide 31", "Glide 31", 0, 1, 255, 2, 0 },
    /* 246 */ { 0, "Note", "Note", 1, 156, 0, 4, 0 },
    /* 247 */ { 2, "Velocity", "Velocity", 0, 127, 255, 0, 0 },
};

// Attributes are numbered apart from parameters: index 31 is "M1 Dst" here but "Filter Release" in
// the parameter table, so an index means nothing without its table. The eight modulation slots
// take four rows each, in the order destination, two sources, amount, starting at 31. Slot s
// therefore begins at 31 + 4 (s - 1), which puts "M8 Dst" at 59. The twelve note offsets follow at
// 63..74, from C up to B, each with its default in the middle of its range.
constexpr AttributeDescriptor attributeRecords[kNumAttributes] = {
    // name, min, max, default
    /*  0 */ { "Polyphony", 1, 32, 16 },
    /*  1 */ { "Velocity Curve", 0, 4, 1 },
    /*  2 */ { "Pitch Wheel Range Up", 0, 24, 2 },
    /*  3 */ { "Pitch Wheel Range Down", 0, 24, 2 },
    /*  4 */ { "Enable Filter", 0, 1, 1 },
    /*  5 */ { "Filter Drive (dB)", -12, 12, 0 },
    /*  6 */ { "Amiga Resampler Filter", 0, 1, 1 },
    /*  7 */ { "Unison Voices", 1, 5, 1 },
    /*  8 */ { "Unison Spread (cents)", 0, 100, 5 },
    /*  9 */ { "Unison Panning Spread", 0, 100, 0 },
    /* 10 */ { "Unison Mode", 0, 1, 0 },
    /* 11 */ { "DC Blocker", 0, 1, 1 },
    /* 12 */ { "Filter After Amp", 0, 1, 0 },
    /* 13 */ { "Attack Shape", 0, 5, 1 },
    /* 14 */ { "Decay Shape", 0, 2, 1 },
    /* 15 */ { "Release Shape", 0, 2, 1 },
    /* 16 */ { "F Attack Shape", 0, 5, 0 },
    /* 17 */ { "F Decay Shape", 0, 2, 0 },
    /* 18 */ { "F Release Shape", 0, 2, 0 },
    /* 19 */ { "M Attack Shape", 0, 5, 0 },
    /* 20 */ { "M Decay Shape", 0, 2, 0 },
    /* 21 */ { "M Release Shape", 0, 2, 0 },
    /* 22 */ { "F2 Attack Shape", 0, 5, 0 },
    /* 23 */ { "F2 Decay Shape", 0, 2, 0 },
    /* 24 */ { "F2 Release Shape", 0, 2, 0 },
    /* 25 */ { "Random Phase", 0, 1, 0 },
    /* 26 */ { "Oscillator Leakage", 0, 100, 0 },
    /* 27 */ { "Oscillator Drift", 0, 500, 0 },
    /* 28 */ { "Enable Limiter", 0, 1, 1 },
    /* 29 */ { "Enable Chorus", 0, 1, 0 },
    /* 30 */ { "Enable Delay", 0, 1, 0 },
    /* 31 */ { "M1 Dst", 0, 29, 0 },
    /* 32 */ { "M1 Src 1", 0, 24, 0 },
    /* 33 */ { "M1 Src 2", 0, 24, 0 },
    /* 34 */ { "M1 Amount", -1000, 1000, 0 },
    /* 35 */ { "M2 Dst", 0, 29, 0 },
    /* 36 */ { "M2 Src 1", 0, 24, 0 },
    /* 37 */ { "M2 Src 2", 0, 24, 0 },
    /* 38 */ { "M2 Amount", -1000, 1000, 0 },
    /* 39 */ { "M3 Dst", 0, 29, 0 },
    /* 40 */ { "M3 Src 1", 0, 24, 0 },
    /* 41 */ { "M3 Src 2", 0, 24, 0 },
    /* 42 */ { "M3 Amount", -1000, 1000, 0 },
    /* 43 */ { "M4 Dst", 0, 29, 0 },
    /* 44 */ { "M4 Src 1", 0, 24, 0 },
    /* 45 */ { "M4 Src 2", 0, 24, 0 },
    /* 46 */ { "M4 Amount", -1000, 1000, 0 },
    /* 47 */ { "M5 Dst", 0, 29, 0 },
    /* 48 */ { "M5 Src 1", 0, 24, 0 },
    /* 49 */ { "M5 Src 2", 0, 24, 0 },
    /* 50 */ { "M5 Amount", -1000, 1000, 0 },
    /* 51 */ { "M6 Dst", 0, 29, 0 },
    /* 52 */ { "M6 Src 1", 0, 24, 0 },
    /* 53 */ { "M6 Src 2", 0, 24, 0 },
    /* 54 */ { "M6 Amount", -1000, 1000, 0 },
    /* 55 */ { "M7 Dst", 0, 29, 0 },
    /* 56 */ { "M7 Src 1", 0, 24, 0 },
    /* 57 */ { "M7 Src 2", 0, 24, 0 },
    /* 58 */ { "M7 Amount", -1000, 1000, 0 },
    /* 59 */ { "M8 Dst", 0, 29, 0 },
    /* 60 */ { "M8 Src 1", 0, 24, 0 },
    /* 61 */ { "M8 Src 2", 0, 24, 0 },
    /* 62 */ { "M8 Amount", -1000, 1000, 0 },
    /* 63 */ { "C offset (cents/10)", 0, 24000, 12000 },
    /* 64 */ { "C# offset (cents/10)", 0, 24000, 12000 },
    /* 65 */ { "D offset (cents/10)", 0, 24000, 12000 },
    /* 66 */ { "D# offset (cents/10)", 0, 24000, 12000 },
    /* 67 */ { "E offset (cents/10)", 0, 24000, 12000 },
    /* 68 */ { "F offset (cents/10)", 0, 24000, 12000 },
    /* 69 */ { "F# offset (cents/10)", 0, 24000, 12000 },
    /* 70 */ { "G offset (cents/10)", 0, 24000, 12000 },
    /* 71 */ { "G# offset (cents/10)", 0, 24000, 12000 },
    /* 72 */ { "A offset (cents/10)", 0, 24000, 12000 },
    /* 73 */ { "A# offset (cents/10)", 0, 24000, 12000 },
    /* 74 */ { "B offset (cents/10)", 0, 24000, 12000 },
    /* 75 */ { "Enable Pitch Range Link", 0, 1, 0 },
    /* 76 */ { "Enable Filter 2", 0, 1, 0 },
    /* 77 */ { "Filter After Amp 2", 0, 1, 0 },
    /* 78 */ { "Enable Distortion", 0, 1, 0 },
};
// clang-format on

template <typename Record, int N>
struct PointerTable
{
    // The array is wrapped in a struct because a function cannot return a bare array, and the
    // builders below have to hand back a whole table by value. The entries point at const records,
    // so nobody holding the table can alter a range or a default through it.
    const Record* pointers[N];
};

// Takes the record array by reference so that N is deduced from it, and the table gets exactly one
// entry per record. Only addresses are stored, so the records must outlive the table. They must
// also have static storage for the result to be a compile-time constant, as the namespace-scope
// arrays above do.
template <typename Record, int N>
constexpr PointerTable<Record, N> pointersTo (const Record (&records)[N])
{
    // The empty braces are needed even though the loop fills every entry: before C++20 a constexpr
    // function may not define a variable without initialising it.
    PointerTable<Record, N> table {};
    // Keeps the order of the records, so entry i is record i. In the parameter table, for example,
    // entry 22 is "Cutoff" and entry 112 is "Cutoff 2".
    for (int i = 0; i < N; ++i)
        table.pointers[i] = &records[i];
    // Returning by value copies the pointers and not the records, so the table still refers to the
    // one set of rows that parameterIndexOf recognises by address.
    return table;
}

// The arpeggiator's records are two runs of the parameter table:
// "A Enabled".."A V31" (64..104) and "A M1 00".."A M2 31" (128..191).
constexpr PointerTable<ParameterDescriptor, kNumArpParameters> arpPointers()
{
    // The two runs hold 41 and 64 rows, so kNumArpParameters has to be 105. Entries start as null,
    // and with a larger constant the ones past the second run would stay null. Changing the length
    // of either run means changing the constant with it.
    PointerTable<ParameterDescriptor, kNumArpParameters> table {};
    // The next free entry of the table. It carries on from the first loop into the second, which
    // closes the gap between the two runs.
    int n = 0;
    // Fills entries 0..40: row 64 goes to entry 0, "A V00" at row 73 to entry 9 and row 104 to
    // entry 40. The bounds are plain row numbers and the upper one is included, so a row inserted
    // earlier in the parameter table requires moving them as well.
    for (int i = 64; i <= 104; ++i)
        table.pointers[n++] = &parameterRecords[i];
    // Carries on at entry 41 with row 128, passing over rows 105..127, which hold "MIDI Solo",
    // chorus, limiter and second filter settings. "A M2 00" at row 160 lands at entry 73, and the
    // last row, 191, at entry 104.
    for (int i = 128; i <= 191; ++i)
        table.pointers[n++] = &parameterRecords[i];
    // These pointers lead to the same rows as those of the main table. If the rows were copied
    // instead, parameterIndexOf would no longer find them, because it compares addresses.
    return table;
}

// As constexpr objects the three tables are complete before any code runs, so there is no start-up
// order to mind and no lock is needed to read them. The count constants size the record arrays
// too: too many rows will not compile, but too few leave the remainder zero-filled without an
// error.
constexpr auto parameterPointers = pointersTo (parameterRecords);
// Built by the same template as the parameter table, with the record type and the length both
// deduced from the attribute rows.
constexpr auto attributePointers = pointersTo (attributeRecords);
// Being constexpr also guards the hand-written bounds in arpPointers: writing past the end of the
// table is not allowed in a constant expression, so runs too long for kNumArpParameters stop the
// build. Runs that are too short are not caught this way.
constexpr auto arpParameterPointers = arpPointers();

// The search shared by both tables. It takes the array by reference, so the length comes with the
// type and cannot disagree with the table passed in. Records of either type fit, since all it
// reads from them is `name`.
template <typename Record, int N>
int indexOfName (const Record* const (&table)[N], const char* name) noexcept
{
    // std::strcmp must not be given a null pointer, so a null name is answered as not found before
    // the loop is reached.
    if (name == nullptr)
        return -1;

    // Compares whole names with case significant and returns the lowest matching index. Parameters
    // are matched by their short name: "Cutoff 2" gives 112, while its long name "Filter Cutoff"
    // matches nothing. Long names could not serve as keys, as rows 22 and 112 share that one.
    // Names therefore have to stay distinct within a table, or the later row could never be found.
    for (int i = 0; i < N; ++i)
        if (std::strcmp (table[i]->name, name) == 0)
            return i;

    // An index is never negative, so -1 cannot be mistaken for a row. Callers must test for it
    // before using the result as a subscript.
    return -1;
}

} // namespace

// A reference to the whole array rather than a pointer to its first entry, so the length stays
// part of the type. That is what allows a range-based for over a table and lets indexOfName deduce
// N. It is bound at compile time, so initialisers in other units can already read through it.
const ParameterDescriptor* const (&parameterDescriptors)[kNumParameterDescriptors] = parameterPointers.pointers;
// Subscripts here are attribute indices, as returned by findAttributeIndex, and not parameter
// indices.
const AttributeDescriptor* const (&attributeDescriptors)[kNumAttributes] = attributePointers.pointers;
// A subscript here is a position within the arpeggiator's list, not a parameter index: entry 41 is
// the record of parameter 128. getArpParameterIndices gives the matching parameter index for each
// position.
const ParameterDescriptor* const (&arpParameterDescriptors)[kNumArpParameters] = arpParameterPointers.pointers;

// Turns a record's address back into its parameter index. Identity is what counts, so a copy of a
// record with equal fields is not found, while a pointer taken from arpParameterDescriptors is,
// because it refers to the same row.
int parameterIndexOf (const ParameterDescriptor* descriptor) noexcept
{
    // Scanning for an equal pointer is well defined for any argument, whereas subtracting the
    // start of the records would only be valid for a pointer into that array. The cost is up to
    // one comparison per parameter, which is why getArpParameterIndices keeps its results.
    for (int i = 0; i < kNumParameterDescriptors; ++i)
        if (parameterDescriptors[i] == descriptor)
            return i;

    // Reached for null, for a copy and for a record that belongs elsewhere.
    return -1;
}

// Looks a parameter up by its exact short name and gives -1 for a null or unknown one. "A M1 00",
// for instance, gives 128.
int findParameterIndex (const char* name) noexcept
{
    // The result is also the row number in parameterRecords, since the pointer table keeps the
    // rows' order.
    return indexOfName (parameterDescriptors, name);
}

// The same lookup among the attributes, with the same -1 for failure: "M1 Amount" gives 34. A
// parameter's name is not searched for here, so the caller has to know which kind it is asking
// for.
int findAttributeIndex (const char* name) noexcept
{
    return indexOfName (attributeDescriptors, name);
}

// Lists the parameter index of each arpeggiator entry, in that table's order: 64..104 and then
// 128..191. The first call allocates and may have to wait while another thread builds the list;
// later calls only return it. Unlike the lookups above it is not noexcept, since the allocation
// can throw, in which case the next call tries again.
const std::vector<int>& getArpParameterIndices()
{
    // A function-local static: hosts create instances on several threads at
    // once, and the language guarantees this is built exactly once.
    static const std::vector<int> indices = [] {
        std::vector<int> list;
        // The final size is known, so the list is allocated once and does not grow while it is
        // filled.
        list.reserve (kNumArpParameters);
        // Finding each index from its record, rather than repeating the row numbers, leaves the
        // two runs written down in arpPointers alone. A null entry would come out as -1 in the
        // list.
        for (const ParameterDescriptor* descriptor : arpParameterDescriptors)
            list.push_back (parameterIndexOf (descriptor));
        return list;
    }();

    // The caller gets a reference to the one shared list, which lives until the program shuts down
    // its statics. It is const and does not change once built, so threads can read it together
    // without a lock.
    return indices;
}

} // namespace tulvo
