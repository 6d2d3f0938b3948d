// The RIFF/WAV reader on any bytes.

#include "FuzzWaves.h"

#include "waves/ByteSource.h"
#include "waves/Wave.h"

#include <cstddef>
#include <cstdint>

// A failed load leaves the wave partly filled, so the checks apply to a wave that LoadWav
// accepted.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tulvo::MemoryByteSource source (data, size);
    tulvo::Wave wave;
    if (wave.LoadWav (source))
        FuzzWaves::check (wave);
    return 0;
}
