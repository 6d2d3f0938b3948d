// The XML reader on the documents that once hung or slowed JUCE's parser,
// on the largest document of ours (a bank chunk's text), and on growing
// documents of each shape, whose fitted complexity should come out O(N).
//   build/varnel64/bench/varnel_xml_bench

#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
std::string repeated (const std::string& piece, int64_t times)
{
    std::string text;
    for (int64_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The caller builds the text beforehand, so the loop times parsing alone, plus the destruction of
// each result, a temporary that ends with its statement.
void read (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (Xml::parseUtf8 (text.data(), text.size()));
    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (text.size()));
    // The fit runs against bytes, not the range argument: BM_Entities at 1024 gives 5 x 1024 + 4 x
    // 1024 + 12 = 9228.
    state.SetComplexityN (static_cast<int64_t> (text.size()));
}

std::string bankChunkText()
{
    VarnelAudioProcessor::ProgramValues values {};
    juce::XmlElement bank ("VarnelBank");
    bank.setAttribute ("Name", "Bank");
    bank.setAttribute ("Program", 0);
    // release() passes ownership to the bank, which deletes its children. All 128 programs are
    // written from the same value-initialised block.
    for (int i = 0; i < 128; ++i)
        bank.addChildElement (ProgramDocument::write (values, {}).release());
    return Xml::toSingleLineText (bank).toStdString();
}

void BM_InstructionThenText (benchmark::State& state) { read (state, "<VarnelProgram><?a?>x</VarnelProgram>"); }
// Neither the quote nor any b element is ever closed: 16 bytes of opening are followed by 150000
// bytes of tags.
void BM_NestingBehindAQuote (benchmark::State& state) { read (state, "<VarnelProgram \"" + repeated ("<b>", 50000)); }
void BM_ManyAttributes (benchmark::State& state)
{
    std::string text = "<VarnelProgram";
    // The counter makes each name distinct (a0, a1, a2), so no attribute repeats within the tag.
    for (int64_t i = 0; i < state.range (0); ++i)
        text += " a" + std::to_string (i) + "=\"1\"";
    read (state, text + "/>");
}
void BM_Entities (benchmark::State& state)
{
    read (state, "<a v=\"" + repeated ("&amp;", state.range (0)) + "\">" + repeated ("&lt;", state.range (0)) + "</a>");
}
void BM_ManyElements (benchmark::State& state)
{
    read (state, "<a>" + repeated ("<Parameter Name=\"Cutoff\" Value=\"0.5\"/>", state.range (0)) + "</a>");
}
void BM_Nesting (benchmark::State& state)
{
    read (state, repeated ("<b>", state.range (0)) + repeated ("</b>", state.range (0)));
}
void BM_BankChunkText (benchmark::State& state)
{
    // Static because the library may call this function several times while settling the iteration
    // count; the bank is then serialised only once.
    static const std::string text = bankChunkText();
    read (state, text);
}
} // namespace

BENCHMARK (BM_InstructionThenText);
BENCHMARK (BM_NestingBehindAQuote);
BENCHMARK (BM_ManyAttributes)->Arg (16384);
// Five sizes, 1024 to 262144 in steps of four, give the fit its points.
BENCHMARK (BM_Entities)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity();
BENCHMARK (BM_ManyElements)->RangeMultiplier (4)->Range (1 << 8, 1 << 16)->Complexity();
BENCHMARK (BM_Nesting)->Arg (64)->Arg (50000);
BENCHMARK (BM_BankChunkText)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
