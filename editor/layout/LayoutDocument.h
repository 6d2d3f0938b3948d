#pragma once

#include <cstddef>

// The editor's layout document (Layout.xml beside this header), carried
// inside the library as read-only UTF-8 text. It has no terminating zero of
// its own: readers take address and length.
namespace layout
{
const char* documentData() noexcept;
std::size_t documentSize() noexcept;
} // namespace layout
