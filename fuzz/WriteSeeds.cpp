// Writes the starting corpus of every harness from what the plug-in's own
// writers produce (program, arpeggio and chunk documents; the processor's
// chunks) and from the test suite's WAV, SoundFont and ZIP fixture builders.
// Usage: fuzz_write_seeds <corpus folder>; one sub-folder per harness.

#include "FuzzSupport.h"

#include "parameters/ParameterTables.h"
#include "storage/ArpeggioPresets.h"
#include "storage/ChunkBlock.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"
#include "support/WaveTestSupport.h"
#include "VarnelAudioProcessor.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using wavetest::Bytes;

namespace
{
juce::File corpus;

// A seed that cannot be written ends the program with status 1, so an incomplete corpus is not
// mistaken for a finished one. The overloads below all end here.
void write (const char* harness, const char* name, const void* data, size_t size)
{
    const auto folder = corpus.getChildFile (harness);
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write %s/%s\n", harness, name);
        std::exit (1);
    }
}

void write (const char* harness, const char* name, const Bytes& bytes) { write (harness, name, bytes.data(), bytes.size()); }
void write (const char* harness, const char* name, const std::string& text) { write (harness, name, text.data(), text.size()); }
void write (const char* harness, const char* name, const juce::String& text) { write (harness, name, text.toStdString()); }

Bytes wav (std::uint32_t channels, std::uint32_t bits, bool loop)
{
    Bytes body;
    wavetest::append (body, wavetest::fmt (channels, 44100, bits));
    // The same ramp goes in whatever the format chunk says, so channels and bits change how the
    // data is divided into frames, not the data itself.
    wavetest::append (body, wavetest::dataChunk (wavetest::ramp (96)));
    if (loop)
        wavetest::append (body, wavetest::smpl (60, 0, { { 8, 40 } }));
    // A chunk that carries no sound, which a reader has to step over by its size.
    wavetest::append (body, wavetest::list ("INFO", wavetest::chunk ("INAM", Bytes { 'r', 'a', 'm', 'p', 0, 0 })));
    return wavetest::riff ("WAVE", body);
}

// Appends a name as the fixed 20-byte field of SoundFont records. At most 19 characters are
// copied, so a zero byte ends the name: "Keys" becomes four letters and 16 zeros.
void name20 (Bytes& b, const char* text)
{
    Bytes field (20, 0);
    for (size_t i = 0; text[i] != 0 && i < 19; ++i)
        field[i] = static_cast<std::uint8_t> (text[i]);
    wavetest::append (b, field);
}

// One instrument of two zones over two samples, the second zone with a key
// range and a loop; then the terminal records the format asks for.
Bytes soundFont()
{
    auto values = wavetest::ramp (160, 211);
    // Silence behind the second sample, so that a reader looking a little past its end still finds
    // values inside the chunk.
    values.resize (values.size() + 46, 0);

    Bytes inst, ibag, igen, shdr;
    name20 (inst, "Keys");
    // An instrument record holds the index of its first zone and ends where the next record's
    // zones begin: 0 here and 2 in the terminal record give "Keys" zones 0 and 1.
    wavetest::put16 (inst, 0);
    name20 (inst, "EOI");
    wavetest::put16 (inst, 2);

    // Pairs of generator number and amount. Generator 43 is the key range, lowest key in the low
    // byte: 0x3b00 is keys 0 to 59 and 0x7f3c is keys 60 to 127. Generator 53 is the sample's
    // index.
    const std::uint16_t zones[2][4] = { { 43, 0x3b00, 53, 0 }, { 43, 0x7f3c, 53, 1 } };
    // Counts the generators written so far, because each zone record stores the index of its first
    // one: 0, then 2.
    std::uint32_t gen = 0;
    for (const auto& zone : zones)
    {
        wavetest::put16 (ibag, gen);
        wavetest::put16 (ibag, 0);
        for (int i = 0; i < 4; i += 2, ++gen)
        {
            wavetest::put16 (igen, zone[i]);
            wavetest::put16 (igen, zone[i + 1]);
        }
    }
    wavetest::put16 (igen, 54);  // sample modes: loop, on the second zone's list end
    wavetest::put16 (igen, 1);
    // The extra generator has to be counted before the terminal zone record is written: that
    // record then says 5, which leaves generators 2, 3 and 4 to the second zone.
    ++gen;
    wavetest::put16 (ibag, gen);
    wavetest::put16 (ibag, 0);
    wavetest::put32 (igen, 0);

    // Start, end, loop start and loop end, all counted in values from the start of the sample
    // chunk. The second loop, 90 to 150, is therefore 10 to 70 within its own sample.
    const std::uint32_t samples[2][4] = { { 0, 80, 10, 70 }, { 80, 160, 90, 150 } };
    for (const auto& s : samples)
    {
        name20 (shdr, "s");
        for (const std::uint32_t v : { s[0], s[1], s[2], s[3], 44100u })
            wavetest::put32 (shdr, v);
        shdr.push_back (60);
        shdr.push_back (0);
        wavetest::put16 (shdr, 0);
        wavetest::put16 (shdr, 1);
    }
    name20 (shdr, "EOS");
    // A sample record is 46 bytes: 20 of name and 26 of fields, left zero in the terminal one.
    shdr.resize (shdr.size() + 26, 0);

    // One blank record of 38 bytes, the format's size for a preset header; the seed describes its
    // sound through the instrument alone.
    Bytes pdta = wavetest::chunk ("phdr", Bytes (38, 0));
    wavetest::append (pdta, wavetest::chunk ("inst", inst));
    wavetest::append (pdta, wavetest::chunk ("ibag", ibag));
    wavetest::append (pdta, wavetest::chunk ("igen", igen));
    wavetest::append (pdta, wavetest::chunk ("shdr", shdr));

    Bytes body = wavetest::list ("INFO", wavetest::chunk ("ifil", Bytes { 2, 0, 1, 0 }));
    wavetest::append (body, wavetest::list ("sdta", wavetest::chunk ("smpl", wavetest::pcm (values))));
    wavetest::append (body, wavetest::list ("pdta", pdta));
    return wavetest::riff ("sfbk", body);
}

Bytes zip (int compression)
{
    const Bytes members[] = { wav (1, 16, true), soundFont(), wav (2, 16, false) };
    // Upper-case endings and a sub-folder give the member listing more than plain lower-case names
    // to deal with.
    const char* names[] = { "lead.wav", "keys.SF2", "sub/pad.WAV" };

    juce::ZipFile::Builder builder;
    for (int i = 0; i < 3; ++i)
        // JUCE stores the time as years since 1980, shifting a negative number
        // (undefined) for anything earlier.
        builder.addEntry (new juce::MemoryInputStream (members[i].data(), members[i].size(), true), compression, names[i],
                          juce::Time (2020, 0, 1, 12, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

// The folder harness's own encoding of one member: the name, a "\;" that
// ends it, the content; then, read from the end, the extension switch and
// the member count.
Bytes folderMember (const std::string& name, bool asWav, const Bytes& content)
{
    // The name must be shorter than the harness's limit of 24 bytes and free of backslashes, or
    // the harness would end it elsewhere and take the rest for content.
    Bytes bytes (name.begin(), name.end());
    bytes.push_back ('\\');
    bytes.push_back (';');
    wavetest::append (bytes, content);
    bytes.push_back (asWav ? 1 : 0);
    // The harness maps this last byte to a count from 1 to 4, so zero means one member. A sole
    // member takes all remaining bytes as they are, and backslashes in the content need no
    // escaping.
    bytes.push_back (0);
    return bytes;
}

VarnelAudioProcessor::ProgramValues sampleValues()
{
    VarnelAudioProcessor::ProgramValues values {};
    // 37 and 100 share no factor, so the first hundred parameters get different values from 0 to
    // 0.99: 0, 0.37, 0.74, then 111 % 100 for 0.11.
    for (int i = 0; i < tulvo::kNumParameters; ++i)
        values.parameters[i] = static_cast<float> ((i * 37) % 100) / 100.0f;
    for (int i = 0; i < tulvo::kNumAttributes; ++i)
        values.attributes[i] = tulvo::attributeDescriptors[i]->defaultValue;
    values.waveIds[0] = 7;
    values.waveIds[2] = 8;
    return values;
}

std::string legacyBank()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Bank>\n";
    for (int program = 0; program < 3; ++program)
    {
        text += "  <Program Key=\"Old " + std::to_string (program) + "\">\n    <Preset>\n      <Parameters>\n";
        // Writes one parameter in seven, leaving gaps as a document may. Values stay within 0 to
        // 127: parameter 14 of program 2 gets (182 + 2) % 128 = 56.
        for (int i = 0; i < tulvo::kNumParameters; i += 7)
            text += "        <Parameter Name=\"" + std::string (tulvo::parameterDescriptors[i]->name)
                  + "\" Value=\"" + std::to_string ((i * 13 + program) % 128) + "\"/>\n";
        text += "      </Parameters>\n      <Attributes>\n"
                "        <Attribute Name=\"Linear Velocity\" Value=\"0\"/>\n"
                "        <Attribute Name=\"Oscillator Leakage\" Value=\"25\"/>\n"
                "      </Attributes>\n    </Preset>\n  </Program>\n";
    }
    // The last entry has no preset inside, a case the reader has to get past.
    return text + "  <Program Key=\"No preset\"/>\n</Bank>\n";
}

// Puts the chunk harness's choice byte in front of the data: bit 0 set means a preset rather than
// a bank, bit 1 set means bare text that the harness wraps itself.
Bytes withSelector (std::uint8_t selector, const void* data, size_t size)
{
    Bytes bytes { selector };
    const auto* begin = static_cast<const std::uint8_t*> (data);
    bytes.insert (bytes.end(), begin, begin + size);
    return bytes;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // getChildFile keeps an absolute path as it is, so the argument may be absolute or relative to
    // the working directory.
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Has to come before the processor below is built, so that it starts from the empty temporary
    // home and not the user's own data.
    FuzzSupport::startOnce();

    write ("wav", "mono16-loop.wav", wav (1, 16, true));
    write ("wav", "stereo16.wav", wav (2, 16, false));
    write ("wav", "mono8.wav", wav (1, 8, false));
    write ("soundfont", "two-zones.sf2", soundFont());
    write ("wave_bank_zip", "deflated.mvk", zip (6));
    write ("wave_bank_zip", "stored.mvk", zip (0));
    write ("wave_bank_folder", "one-wav", folderMember ("lead", true, wav (1, 16, true)));
    write ("wave_bank_folder", "one-sf2", folderMember ("keys", false, soundFont()));

    const ProgramDocument::WavePaths wavePaths { "Strings.mvk/cello.wav", "Pads.mvk/sub/pad.sf2", "" };
    const auto values = sampleValues();
    auto program = ProgramDocument::write (values, wavePaths);
    write ("program_document", "single-line.xml", Xml::toSingleLineText (*program));
    // Quotes, an ampersand and angle brackets make the writer escape them, which puts entities
    // into the seed.
    program->setAttribute ("Name", "Stored \"Lead\" & <Pad>");
    write ("program_document", "stored-file.xml", program->toString());

    const auto arpeggio = ArpeggioPresets::write (values.parameters);
    write ("arpeggio_preset", "single-line.xml", Xml::toSingleLineText (*arpeggio));
    arpeggio->setAttribute ("Name", "Stored");
    write ("arpeggio_preset", "stored-file.xml", arpeggio->toString());

    write ("legacy_bank", "three-programs.prs.xml", legacyBank());

    {
        VarnelAudioProcessor processor;
        // Filled and then made current, so the preset chunk describes this program and not one
        // left at its defaults.
        processor.programs[2].values = values;
        processor.setCurrentProgram (2);

        juce::MemoryBlock bank, preset;
        processor.getStateInformation (bank);
        processor.getCurrentProgramStateInformation (preset);
        write ("chunks", "bank-block", withSelector (0, bank.getData(), bank.getSize()));
        write ("chunks", "preset-block", withSelector (1, preset.getData(), preset.getSize()));

        // The same as bare text, for the harness to wrap into a block.
        const auto text = [] (const juce::MemoryBlock& block) {
            // Steps over the block's header; strlen then relies on the zero byte that ends the
            // text inside the block.
            const auto* bytes = static_cast<const char*> (block.getData()) + ChunkBlock::kHeaderBytes;
            return std::string (bytes, std::strlen (bytes));
        };
        const auto presetText = text (preset);
        write ("chunks", "preset-text", withSelector (3, presetText.data(), presetText.size()));
        // The bank as text is large; three programs of it are enough.
        const auto bankText = text (bank);
        // The innermost search finds the first program and each outer one the next, so the cut
        // falls just before the fourth. The three kept include programs[2], the one filled above.
        const auto cut = bankText.find ("<VarnelProgram", bankText.find ("<VarnelProgram", bankText.find ("<VarnelProgram", bankText.find ("<VarnelProgram") + 1) + 1) + 1);
        // The cut also drops the root's end tag, without which the text would not parse.
        const auto shortBank = bankText.substr (0, cut) + "</VarnelBank>";
        write ("chunks", "bank-text", withSelector (2, shortBank.data(), shortBank.size()));
    }

    return 0;
}
