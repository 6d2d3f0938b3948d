// A `VarnelArpeggio` document into a program's values and a slot; the
// writer's output of the result must read back.

#include "FuzzSupport.h"

#include "RelaxedAtomic.h"
#include "parameters/ParameterTables.h"
#include "storage/ArpeggioPresets.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = FuzzSupport::parse (data, size);
    if (root == nullptr)
        return 0;

    std::array<RelaxedAtomic<float>, tulvo::kNumParameters> values {}, slot {};
    (void) ArpeggioPresets::read (values.data(), slot.data(), *root);
    FuzzSupport::expectReadable (*ArpeggioPresets::write (values.data()));
    return 0;
}
