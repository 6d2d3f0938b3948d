#pragma once

// Drives the built plug-in library through our test host, as a host would,
// with a HOME of its own for every test so the plug-in's data folders land
// in it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{

class HostTest : public testing::Test
{
protected:

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-e2e-XXXXXX").string();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        home = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    // Runs the test host with the given arguments; returns what it printed.
    std::string host (const std::string& arguments, int* exitCode = nullptr) const
    {
        const std::string command = "HOME='" + home.string() + "' '" VARNEL_TEST_HOST "' " + arguments + " 2>&1";
        std::string output;
        FILE* pipe = popen (command.c_str(), "r");
        if (pipe == nullptr)
            return output;

        std::array<char, 4096> chunk {};
        while (fgets (chunk.data(), (int) chunk.size(), pipe) != nullptr)
            output += chunk.data();

        const int status = pclose (pipe);
        if (exitCode != nullptr)
            *exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return output;
    }

    static std::string plugin() { return "'" VARNEL_TEST_PLUGIN "'"; }

    // A file in this test's HOME, quoted for the command line.
    std::string path (const char* name) const { return "'" + (home / name).string() + "'"; }

    void writeFile (const std::filesystem::path& file, const void* data, std::size_t size) const
    {
        std::ofstream (file, std::ios::binary).write (static_cast<const char*> (data), (std::streamsize) size);
    }

    // A Standard MIDI File in this test's HOME holding middle C from 0.5 s to
    // 1.5 s, for renders that need one plain note.
    void writeMiddleCNote (const char* name) const
    {
        const unsigned char smf[] = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 13,
            0x60, 0x90, 60, 127,
            0x81, 0x40, 0x80, 60, 0,
            0x00, 0xff, 0x2f, 0x00,
        };
        writeFile (home / name, smf, sizeof smf);
    }

    static std::vector<char> readFile (const std::filesystem::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return std::vector<char> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> lines (const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream stream (text);
        for (std::string line; std::getline (stream, line);)
            result.push_back (line);
        return result;
    }

    // "key: value" lines of the host's reports.
    static std::map<std::string, std::string> fields (const std::string& text)
    {
        std::map<std::string, std::string> result;
        for (const auto& line : lines (text))
            if (const auto colon = line.find (": "); colon != std::string::npos)
                result.emplace (line.substr (0, colon), line.substr (colon + 2));
        return result;
    }

    std::filesystem::path home;
};

} // namespace testing_support
