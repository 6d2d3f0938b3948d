// skinembed: turns the skin's PNG files into the C++ sources that carry them
// inside the library, with the table of standard pictures and their twins.
//
//   skinembed OUTPUT_FOLDER PICTURE_FOLDER NAME...
//
// For every NAME it writes SkinPicture_NAME.cpp, which embeds NAME.png as
// the constant skin::NAME and, when NAME_2x.png exists, that file as its
// double-size twin; SkinPictureTable.cpp pairs the standard pictures with
// their twins. One source per picture lets the build compile them side by side.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool readFile (const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return true;
}

// Decimal byte lists compile quickly and keep every compiler happy, unlike
// very long string literals.
void writeArray (std::ostream& out, const std::string& name, const std::vector<unsigned char>& bytes)
{
    out << "extern const unsigned char " << name << "[" << bytes.size() << "];\n";
    out << "const unsigned char " << name << "[" << bytes.size() << "] = {\n";
    std::size_t column = 0;
    for (unsigned char byte : bytes)
    {
        const std::string number = std::to_string (byte);
        out << number << ',';
        column += number.size() + 1;
        if (column > 110)
        {
            out << '\n';
            column = 0;
        }
    }
    out << "};\n";
}

// Leaves an unchanged file alone, so that nothing recompiles.
bool writeIfChanged (const std::string& path, const std::string& text)
{
    std::vector<unsigned char> old;
    if (readFile (path, old) && std::string (old.begin(), old.end()) == text)
        return true;
    std::ofstream out (path, std::ios::binary);
    out << text;
    return static_cast<bool> (out);
}

const char* const heading = "// Made by skinembed from the PNG files of editor/skin/pictures; do not edit.\n";
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: skinembed OUTPUT_FOLDER PICTURE_FOLDER NAME...\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string folder = argv[2];
    std::ostringstream declarations, pairs;
    int twins = 0;

    for (int i = 3; i < argc; ++i)
    {
        const std::string name = argv[i];
        std::vector<unsigned char> standard, twin;
        if (! readFile (folder + "/" + name + ".png", standard) || standard.empty())
        {
            std::cerr << "skinembed: cannot read " << folder << "/" << name << ".png\n";
            return 1;
        }
        const bool hasTwin = readFile (folder + "/" + name + "_2x.png", twin);
        if (hasTwin && twin.empty())
        {
            std::cerr << "skinembed: " << folder << "/" << name << "_2x.png is empty\n";
            return 1;
        }

        std::ostringstream source;
        source << heading << "#include \"SkinPicture.h\"\n\nnamespace skin\n{\nextern const Picture " << name
               << ";\n\nnamespace embedded\n{\n";
        writeArray (source, name + "Png", standard);
        declarations << "extern const unsigned char " << name << "Png[" << standard.size() << "];\n";
        if (hasTwin)
        {
            writeArray (source, name + "TwinPng", twin);
            declarations << "extern const unsigned char " << name << "TwinPng[" << twin.size() << "];\n";
            pairs << "    { embedded::" << name << "Png, sizeof (embedded::" << name << "Png), embedded::" << name
                  << "TwinPng, sizeof (embedded::" << name << "TwinPng) },\n";
            ++twins;
        }
        source << "} // namespace embedded\n\nconst Picture " << name << " { embedded::" << name
               << "Png, sizeof (embedded::" << name << "Png) };\n\n} // namespace skin\n";
        if (! writeIfChanged (output + "/SkinPicture_" + name + ".cpp", source.str()))
            return 1;
    }

    std::ostringstream table;
    table << heading << "#include \"SkinTwins.h\"\n\nnamespace skin\n{\nnamespace embedded\n{\n" << declarations.str()
          << "} // namespace embedded\n\nconst TwinPair twinPairs[] = {\n" << pairs.str()
          << "};\nconst std::size_t twinPairCount = " << twins << ";\n\n} // namespace skin\n";
    return writeIfChanged (output + "/SkinPictureTable.cpp", table.str()) ? 0 : 1;
}
