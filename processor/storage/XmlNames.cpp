#include "storage/XmlNames.h"

namespace Xml
{

const Names& names()
{
    // Made by the first caller; C++ makes every other thread wait for it.
    static const Names shared;
    return shared;
}

} // namespace Xml
