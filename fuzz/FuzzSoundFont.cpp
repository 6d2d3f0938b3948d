// The SoundFont 2 reader on any bytes.

#include "FuzzWaves.h"

#include "waves/ByteSource.h"
#include "waves/SoundFont.h"

#include <cstddef>
#include <cstdint>

// Refusing the input is as good an outcome as loading it; a set has to pass the checks once the
// reader reports success.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tulvo::MemoryByteSource source (data, size);
    tulvo::WaveSet set;
    if (tulvo::readSoundFont (set, source))
        FuzzWaves::check (set);
    return 0;
}
