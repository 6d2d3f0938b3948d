// layoutembed: turns the committed layout document into the C++ source that
// carries it inside the library.
//
//   layoutembed OUTPUT_FILE DOCUMENT
//
// The bytes are written as a decimal list, without a terminating zero of
// their own; the reader is handed address and length.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: layoutembed OUTPUT_FILE DOCUMENT\n";
        return 2;
    }
    std::ifstream in (argv[2], std::ios::binary);
    std::vector<unsigned char> bytes;
    if (in)
        bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    if (! in || bytes.empty())
    {
        std::cerr << "layoutembed: cannot read " << argv[2] << '\n';
        return 1;
    }

    std::ostringstream source;
    source << "// Made by layoutembed from editor/layout/Layout.xml; do not edit.\n"
              "#include \"LayoutDocument.h\"\n\n"
              "namespace layout\n{\nnamespace\n{\nconst unsigned char bytes["
           << bytes.size() << "] = {\n";
    std::size_t column = 0;
    for (unsigned char byte : bytes)
    {
        const std::string number = std::to_string (byte);
        source << number << ',';
        column += number.size() + 1;
        if (column > 110)
        {
            source << '\n';
            column = 0;
        }
    }
    source << "};\n} // namespace\n\n"
              "const char* documentData() noexcept { return reinterpret_cast<const char*> (bytes); }\n"
              "std::size_t documentSize() noexcept { return sizeof (bytes); }\n\n"
              "} // namespace layout\n";

    // An unchanged source is left alone, so that nothing recompiles.
    const std::string text = source.str();
    {
        std::ifstream old (argv[1], std::ios::binary);
        const std::string previous ((std::istreambuf_iterator<char> (old)), std::istreambuf_iterator<char>());
        if (old && previous == text)
            return 0;
    }
    std::ofstream out (argv[1], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
