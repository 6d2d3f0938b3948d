#include "storage/LegacyBankConversion.h"

#include "ParameterNormalisation.h"
#include "storage/BankFolder.h"
#include "storage/BankList.h"
#include "storage/LoadReport.h"
#include "storage/NumberText.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace LegacyBank
{

namespace
{
// Truncated toward zero after the curve; NaN and anything below the range
// become 0, so no undefined float-to-int conversion can happen.
int truncateInto0To127 (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    if (value > 127.0f)
        return 127;
    return static_cast<int> (value);
}
} // namespace

int convertCutoff (int oldValue) noexcept
{
    // Single precision throughout, as the conversion was first made.
    const float lo = std::log (50.0f);
    const float hi = std::log (16000.0f);
    const float hz = std::exp (lo + (hi - lo) * (static_cast<float> (oldValue) * (1.0f / 127.0f)));
    const float x = (std::log (hz) - lo) / (std::log (20000.0f) - lo) * 127.0f;
    return truncateInto0To127 (x);
}

int convertWaveform (int oldValue) noexcept
{
    if (oldValue >= 1 && oldValue <= 3)
        return oldValue;
    if (oldValue >= 4 && oldValue <= 7)
        return 5;
    return 0;
}

int convertVelocityCurve (int oldValue) noexcept
{
    return oldValue != 0 ? 2 : 1;
}

int convertOscillatorLeakage (int oldValue) noexcept
{
    return truncateInto0To127 (std::sqrt (static_cast<float> (oldValue) * 0.01f) * 100.0f);
}

int convertParameter (const juce::String& name, int oldValue) noexcept
{
    if (name == "Cutoff")
        return convertCutoff (oldValue);
    if (name.startsWith ("Waveform "))
        return convertWaveform (oldValue);
    return oldValue;
}

juce::String currentAttributeName (const juce::String& oldName)
{
    return oldName == "Linear Velocity" ? juce::String ("Velocity Curve") : oldName;
}

int convertAttribute (const juce::String& name, int oldValue) noexcept
{
    if (name == "Velocity Curve")
        return convertVelocityCurve (oldValue);
    if (name == "Oscillator Leakage")
        return convertOscillatorLeakage (oldValue);
    return oldValue;
}

} // namespace LegacyBank

//==============================================================================
namespace
{
// The old files store integers; an entry without "Value" means 0, an entry
// whose value is no integer is left out.
std::optional<int> legacyValue (const juce::XmlElement& entry)
{
    const auto text = Xml::findAttribute (entry, "Value");
    return text ? NumberText::parseInteger (*text) : std::optional<int> (0);
}

class ScopedWaitCursor
{
public:
    ScopedWaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~ScopedWaitCursor() { juce::MouseCursor::hideWaitCursor(); }

    ScopedWaitCursor (const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator= (const ScopedWaitCursor&) = delete;
};
} // namespace

void VarnelAudioProcessor::readLegacyProgram (int program, const juce::XmlElement& preset)
{
    const auto* parameters = Xml::firstChild (preset, "Parameters");
    if (parameters == nullptr || ! isProgramIndex (program))
        return;

    ProgramValues& values = programs[(size_t) program].values;

    for (const auto* entry : Xml::childElements (*parameters))
    {
        const juce::String name = Xml::attributeOr (*entry, "Name", {});
        const int index = tulvo::findParameterIndex (name.toRawUTF8());
        const auto oldValue = legacyValue (*entry);
        if (index < 0 || index >= tulvo::kNumParameters || ! oldValue)
            continue;

        const tulvo::ParameterDescriptor& descriptor = *tulvo::parameterDescriptors[index];
        const int value = std::clamp (LegacyBank::convertParameter (name, *oldValue),
                                      descriptor.minValue, descriptor.maxValue);
        values.parameters[index] = normalizeParameter (value, descriptor);
    }

    const auto* attributes = Xml::firstChild (preset, "Attributes");
    if (attributes == nullptr)
        return;

    for (const auto* entry : Xml::childElements (*attributes))
    {
        const juce::String name = LegacyBank::currentAttributeName (Xml::attributeOr (*entry, "Name", {}));
        const int index = tulvo::findAttributeIndex (name.toRawUTF8());
        const auto oldValue = legacyValue (*entry);
        if (index < 0 || index >= tulvo::kNumAttributes || ! oldValue)
            continue;

        const tulvo::AttributeDescriptor& descriptor = *tulvo::attributeDescriptors[index];
        values.attributes[index] = std::clamp (LegacyBank::convertAttribute (name, *oldValue),
                                               descriptor.minValue, descriptor.maxValue);
    }
}

std::array<bool, VarnelAudioProcessor::kNumPrograms> VarnelAudioProcessor::readLegacyBank (const juce::XmlElement& root)
{
    // A program counts as converted when its child had values, whatever its
    // name: a child with an empty "Key" must be written too, or the program
    // would be lost once the folder replaces the file at the next start.
    std::array<bool, kNumPrograms> converted {};

    int program = 0;
    for (const auto* child : Xml::childElements (root))
    {
        if (program >= kNumPrograms)
            break;

        if (const auto* preset = Xml::firstChild (*child, "Preset"))
        {
            programs[(size_t) program].name = Xml::attributeOr (*child, "Key", "-");
            readLegacyProgram (program, *preset);
            converted[(size_t) program] = true;
        }
        ++program;
    }

    return converted;
}

void VarnelAudioProcessor::importLegacyBank (int index, LoadReport& report)
{
    const juce::File legacyFile = banks[index];

    const auto root = Xml::parseFile (legacyFile);
    if (root == nullptr)
    {
        // Nothing to convert: an empty folder would only hide the file from
        // the bank list at the next start, however it might be mended.
        report.addRefusedFile (legacyFile.getFileName(), "not readable XML");
        return;
    }

    const std::array<bool, kNumPrograms> converted = readLegacyBank (*root);

    const ScopedWaitCursor waitCursor;
    const juce::File folder = legacyFile.getParentDirectory().getChildFile (legacyBankName (legacyFile.getFileName()));
    if (! writeConvertedBank (folder, converted))
        report.addNote ("Bank " + folder.getFileName() + " could not be written; " + legacyFile.getFileName()
                        + " is kept as it was");
}

bool VarnelAudioProcessor::writeConvertedBank (const juce::File& folder, const std::array<bool, kNumPrograms>& converted) const
{
    // Everything goes into a hidden folder beside the bank first, which takes
    // the bank's name only once complete: a full disk or a folder that cannot
    // be written leaves no half-written bank for the next start to take in
    // place of the legacy file. The bank list never shows hidden folders, so
    // one left by a crash is harmless, and is replaced by the next try.
    const juce::File staging = folder.getSiblingFile ("." + folder.getFileName() + ".converting");
    if (staging.exists() && ! staging.deleteRecursively())
        return false;
    if (! staging.createDirectory())
        return false;

    bool written = true;
    for (int program = 0; program < kNumPrograms && written; ++program)
        if (converted[(size_t) program])
            written = writeProgramFile (program, staging.getChildFile (BankFolder::programFileName (program)));

    if (written)
    {
        if (! folder.exists())
        {
            written = staging.moveFileTo (folder);
        }
        else
        {
            // Converted meanwhile, by another instance: each file is
            // replaced whole by a rename.
            for (const auto& file : staging.findChildFiles (juce::File::findFiles, false, "*"))
                written = file.moveFileTo (folder.getChildFile (file.getFileName())) && written;
        }
    }

    if (staging.exists())
        (void) staging.deleteRecursively();
    return written;
}
